/*
 * Records what an interpreter does to its console, so that a test can read it back from plain
 * members. Text output, console calls and offered services each leave an entry in transcript,
 * which keeps their order across kinds, while the separate lists hold one kind each. Console calls
 * go through Call and succeed; services of other parts go through Offer, or test offered
 * themselves, and refuse by default. Several getters return references to public members, so a
 * test can prepare state and see what the interpreter wrote to it.
 */
#pragma once
// The console as the interpreter's tests see it: the world of the expression
// tests plus the lines sent, the console calls made, an action menu, and the
// other parts' services, which answer as not offered unless `offered` is set.
#include "pellor/automation/expression/tests/TestWorldHost.h"
#include "pellor/automation/interpreter/CommandInterpreter.h"
#include "pellor/automation/interpreter/InterpreterHost.h"
#include "pellor/core/dispatch/ConsoleAutomation.h"
#include "pellor/core/dispatch/tests/FakeActionMenu.h"
#include "pellor/core/model/ServerRecord.h"

#include <string>
#include <vector>

namespace pellor {

// The room file loads when asked to.
class TestEngine : public ConsoleAutomation {
public:
    // Keeps the path even when the load is set to fail, so a test can check what was asked for in
    // both cases.
    bool LoadRoomFile(const std::string& path) override
    {
        roomPath = path;
        return roomLoads;
    }
    bool roomLoads = false;
    std::string roomPath;
};

class TestConsoleHost : public TestWorldHostT<InterpreterHost> {
public:
    TestConsoleHost() : exitList(RegexPatternMatcher::Shared()) {}

    // Everything that left the interpreter, in order: "print:", "raw:",
    // "send:", "forward:" and "call:" entries.
    std::vector<std::string> transcript;

    // The qualified call reaches the base version, which does its own recording; an unqualified
    // Print would call this override again without end.
    void Print(const std::string& text, bool raw) override
    {
        TestWorldHostT<InterpreterHost>::Print(text, raw);
        transcript.push_back((raw ? "raw:" : "print:") + text);
    }
    // Goes to forwarded and not to sent, so a test can tell a forwarded line from one sent
    // directly.
    void ForwardAndSend(const std::string& line) override
    {
        forwarded.push_back(line);
        transcript.push_back("forward:" + line);
    }
    void SendLine(const std::string& line) override
    {
        sent.push_back(line);
        transcript.push_back("send:" + line);
    }
    std::string& LastCommand() override { return lastCommand; }
    std::string& LastObj() override { return lastObj; }
    const std::string& Channel() override { return channel; }
    int32_t& ShopPage() override { return shopPage; }
    const ServerRecord& SceneRecord() override { return sceneRecord; }
    ObjectListBox& ExitList() override { return exitList; }
    ConsoleAutomation& Engine() override { return engine; }
    // Clearing hasMenu gives the interpreter a console without an action menu, which it sees as a
    // null pointer.
    ActionMenuHooks* Menu() override { return hasMenu ? &menu : nullptr; }
    void ChooseSideTab(int32_t tab) override { Call("tab " + std::to_string(tab)), sideTab = tab; }
    // Records the request and then applies it to the engine, so a later command in the same test
    // finds the new state. The anti-idle and log switches below work the same way.
    void RequestTriggers(bool on) override { Call(on ? "triggers on" : "triggers off"), engine.TriggersEnabled = on; }
    void SetAntiIdle(bool on) override { Call(on ? "anti-idle on" : "anti-idle off"), engine.AntiIdleEnabled = on; }
    void SetSessionLog(bool on) override { Call(on ? "log on" : "log off"), engine.LogEnabled = on; }
    void LogLine(const std::string& text) override { Call("log " + text); }
    void ClearScreen() override { Call("clear"); }
    void ShowBalloon(const std::string& title, const std::string& text) override { Call("tip " + title + "|" + text); }
    // The counter stands still until a test moves it. At 1000000000 ticks a second its starting
    // value is 5 seconds, and adding 250000000 makes 250 milliseconds pass.
    int64_t CounterNow() override { return counter; }
    int64_t CounterFrequency() override { return 1000000000; }
    int64_t& PingStamp() override { return pingStamp; }
    std::time_t WallNow() override { return wall; }
    void Exit() override { Call("exit"); }
    std::string ProgramFolder() override { return "/prog/"; }
    // Returns at once and notes only the length, so scripts with long pauses do not slow the
    // tests.
    void Wait(int milliseconds) override { Call("wait " + std::to_string(milliseconds)); }
    bool LoadScript(const std::string& path) override { return Call("load " + path); }

    bool ShowHelp(const std::string& word) override { return Offer("help " + word); }
    bool StartLoop() override { return Offer("loop on"); }
    bool StopLoop() override { return Offer("loop off"); }
    bool StartWorker(const std::string& word, const std::string& argument, int delayMs) override
    {
        return Offer("worker " + word + "|" + argument + "|" + std::to_string(delayMs));
    }
    bool GoCommand(const std::string& place, int delayMs, int mode) override
    {
        return Offer("go " + place + "|" + std::to_string(delayMs) + "|" + std::to_string(mode));
    }
    bool ClearRouteSteps() override { return Offer("route cleared"); }
    // Three answers: -1 when the service is not offered, 1 for the one name treated as known, 0
    // for other names. The comma expression records the call before the answer is chosen;
    // RunQuickButton follows the same pattern.
    int GotoTrigger(const std::string& name) override
    {
        return offered ? (Call("goto " + name), name == "triger2_5" ? 1 : 0) : -1;
    }
    bool Tell(const std::string& text) override { return Offer(text); }
    bool Lead(const std::string& text) override { return Offer(text); }
    bool SetAlarm(const std::string& text) override { return Offer(text); }
    bool PresetInput(const std::string& text) override { return Offer("preset " + text); }
    // -1 means that no menu service is offered, which differs from 0, an offered menu without
    // items.
    int MenuItemCount() override { return offered ? int(menu.items.size()) : -1; }
    bool ChooseMenuItem(int n) override { return Offer("choose " + std::to_string(n)); }
    bool ClickMenuAt(int x, int y) override { return Offer("click " + std::to_string(x) + "," + std::to_string(y)); }
    int RunQuickButton(const std::string& caption) override
    {
        return offered ? (Call("button " + caption), caption == "喝水" ? 1 : 0) : -1;
    }
    // The result is true in every case, so that Offer and LoadScript can return it directly as
    // their success.
    bool Call(const std::string& what)
    {
        calls.push_back(what);
        transcript.push_back("call:" + what);
        return true;
    }
    // The && stops at offered, so a refused service leaves no entry in calls or transcript.
    bool Offer(const std::string& what) { return offered && Call(what); }

    std::vector<std::string> sent;
    std::vector<std::string> calls;
    std::string lastCommand;
    std::string lastObj;
    std::string channel;
    int32_t shopPage = 0;
    ServerRecord sceneRecord;
    ObjectListBox exitList;
    TestEngine engine;
    FakeMenu menu;
    bool hasMenu = true;
    bool offered = false;
    int64_t counter = 5000000000;
    int64_t pingStamp = 0;
    std::time_t wall = 0;
};

}  // namespace pellor
