#pragma once
// What the command interpreter needs of the console besides the expression
// host: the connection, the console's own state and controls, and the
// services of the automation engine, route walking, the action menu, the
// workers and team-leader mode. Those services answer false (or -1) while
// this build does not offer them, and the word says so.
#include "pellor/automation/expression/ExpressionHost.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace pellor {

class ActionMenuHooks;
class ConsoleAutomation;
class ServerRecord;

class InterpreterHost : public ExpressionHost {
public:
    // One command line as it stands (ServerSocket::SendLine adds TAB and LF).
    virtual void SendLine(const std::string& line) = 0;
    virtual std::string& LastCommand() = 0;
    virtual std::string& LastObj() = 0;
    virtual const std::string& Channel() = 0;
    virtual int32_t& ShopPage() = 0;
    virtual const ServerRecord& SceneRecord() = 0;
    virtual ObjectListBox& ExitList() = 0;
    // The switches, the trigger-set indexes, the caption, the room file and the script.
    virtual ConsoleAutomation& Engine() = 0;
    // Null while there is no action menu.
    virtual ActionMenuHooks* Menu() = 0;

    // «P<n>»: the tab, the radio buttons, freezing and the refill.
    virtual void ChooseSideTab(int32_t tab) = 0;
    // The 触发 request: menu check, engine switch, caption.
    virtual void RequestTriggers(bool on) = 0;
    // 防掉 on or off: menu check, timer 20, caption.
    virtual void SetAntiIdle(bool on) = 0;
    // 记录 off (stamp, close) or on (open, stamp); failures print.
    virtual void SetSessionLog(bool on) = 0;
    // «!R»: one stamped line, the log opened for it when needed.
    virtual void LogLine(const std::string& text) = 0;
    virtual void ClearScreen() = 0;
    virtual void ShowBalloon(const std::string& title, const std::string& text) = 0;
    // Nanoseconds of the performance-counter stand-in, and its ticks a second.
    virtual int64_t CounterNow() = 0;
    virtual int64_t CounterFrequency() = 0;
    virtual int64_t& PingStamp() = 0;
    virtual std::time_t WallNow() = 0;
    // Closes the connection and ends the program.
    virtual void Exit() = 0;
    // The program's own folder (GBK, ending in '/').
    virtual std::string ProgramFolder() = 0;
    // «#n»: waits without stopping the window when called on its thread.
    virtual void Wait(int milliseconds) = 0;
    // «!load»: the script read again from path; false when it cannot be read.
    virtual bool LoadScript(const std::string& path) = 0;

    // Services of other parts of the client.
    virtual bool ShowHelp(const std::string& word) { return false; }
    virtual bool StartLoop() { return false; }
    virtual bool StopLoop() { return false; }
    // "!sell", "#G", "!buy", "!Heal", "!Give", "!Drop", "!for".
    virtual bool StartWorker(const std::string& word, const std::string& argument, int delayMs) { return false; }
    // mode 1 walk and act, 5 walk only.
    virtual bool GoCommand(const std::string& place, int delayMs, int mode) { return false; }
    virtual bool ClearRouteSteps() { return false; }
    // 1 started, 0 no trigger of that name, -1 not offered.
    virtual int GotoTrigger(const std::string& name) { return -1; }
    virtual bool Tell(const std::string& text) { return false; }
    virtual bool Lead(const std::string& text) { return false; }
    virtual bool SetAlarm(const std::string& text) { return false; }
    virtual bool PresetInput(const std::string& text) { return false; }
    // -1 while the menu cannot be clicked.
    virtual int MenuItemCount() { return -1; }
    virtual bool ChooseMenuItem(int n) { return false; }
    virtual bool ClickMenuAt(int x, int y) { return false; }
    // 1 ran, 0 no button with that caption, -1 not offered.
    virtual int RunQuickButton(const std::string& caption) { return -1; }
};

}  // namespace pellor
