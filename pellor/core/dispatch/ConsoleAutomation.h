#pragma once
// What the console window asks of the automation: its switches, the output
// filters, the line matcher, the caption and the script loaded at start-up
// (commands run through ConsoleDlg::ExecuteCommand). This base is the
// automation with no script: it holds the switches, filters nothing and
// fires nothing.
// The automation engine derives from it and fills in the rest.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pellor {

class ConsoleAutomation {
public:
    static constexpr int32_t kNoSet = 0xFFFF;

    virtual ~ConsoleAutomation() = default;

    bool CaptainMode = false;
    bool AutoClear = false;
    int32_t CurrentSet = kNoSet;
    int32_t PreviousSet = kNoSet;
    bool TriggersEnabled = false;
    bool ExpStatsEnabled = false;
    bool HotKeysEnabled = false;
    bool AntiIdleEnabled = false;
    bool LoopEnabled = false;
    bool LogEnabled = false;
    bool SilentEnabled = false;
    bool DebugEcho = false;

    // Where the caption goes; set by the console.
    std::function<void(const std::string&)> SetCaption;

    // "Duskvale客户端" and the marks of the switches that are on.
    std::string SwitchTitle() const;
    virtual void UpdateTitle();

    // Console lines kept before auto clear empties it; 0 = never.
    virtual int32_t ClsTime() const { return 0; }
    // True when an output filter takes the text away.
    virtual bool IsFiltered(const std::string& text) const { return false; }
    // One printed line without its line break; true when something fired.
    virtual bool MatchLine(const std::string& line) { return false; }

    // Start-up: the room file, the script and its pre-commands.
    virtual bool LoadRoomFile(const std::string& path) { return false; }
    virtual bool LoadScript(const std::string& path, const std::string& name, const std::string& id)
    {
        return false;
    }
    virtual int32_t PreCmdDelay() const { return 0; }
    // The script's precmd entries; TakePreCommands empties the list.
    virtual std::vector<std::string> TakePreCommands() { return {}; }
    // The alarm owns the time display while it runs.
    virtual bool AlarmShowing() const { return false; }

    // The menu commands 触发 and 循环 toggle these.
    virtual void ToggleTriggers() { TriggersEnabled = !TriggersEnabled; }
    virtual void ToggleLoop() { LoopEnabled = !LoopEnabled; }
    // A route is being walked: route steps are held and no trigger set is active.
    virtual bool WalkingRoute() const { return false; }

    // The files of the loaded script chain, as file-system paths.
    virtual std::vector<std::string> ScriptFiles() const { return {}; }
    // The script's hot keys (热键 on, or a load with it on); unregistered
    // before each load, by 热键 and at shutdown.
    virtual void RegisterHotKeys() {}
    // Shutdown: hot keys unregistered, the room table freed.
    virtual void ReleaseHotKeys() {}
    virtual void FreeRoomFile() {}
};

}  // namespace pellor
