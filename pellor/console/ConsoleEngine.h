#pragma once
// The automation engine as the console runs it: on the program's clock,
// reaching the window through its host, and giving each loaded script's
// quick-button records to the console's buttons.
#include "pellor/automation/engine/AutomationEngine.h"
#include "pellor/automation/engine/SteadyEngineClock.h"
#include "pellor/console/ConsoleDlg.h"
#include "pellor/console/ConsoleEngineHost.h"

#include <memory>

namespace platform { class HotKeySet; }

namespace pellor {
using namespace ::platform;

// Built before the engine, which keeps references to both.
struct ConsoleEngineParts {
    explicit ConsoleEngineParts(ConsoleDlg& dialog) : PartHost(dialog) {}
    SteadyEngineClock PartClock;
    ConsoleEngineHost PartHost;
};

class ConsoleEngine : private ConsoleEngineParts, public AutomationEngine {
public:
    explicit ConsoleEngine(ConsoleDlg& dialog);
    // The buttons outlive the engine: they let go of it first.
    ~ConsoleEngine() override;
    ConsoleEngineHost& ConsoleHost() { return PartHost; }

    bool LoadScript(const std::string& path, const std::string& name, const std::string& id) override;
    // The console's buttons take the script's first twelve records.
    void GiveQuickButtons();
    // A failed key shows its box and the next is tried.
    void RegisterHotKeys() override;
    void ReleaseHotKeys() override;
    std::vector<std::string> ScriptFiles() const override;
    // The first hot key with that id runs its commands at once, under delay 1.
    void OnHotKey(int id);

    // The factory the program hands the console.
    static ConsoleDlg::EngineFactory Factory();

private:
    ConsoleDlg& Dlg;
    std::unique_ptr<HotKeySet> HotKeys;
};

}  // namespace pellor
