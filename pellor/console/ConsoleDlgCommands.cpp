// ConsoleDlg's commands, requests and messages: the command line, links,
// menus, the exits and side lists, the GO and channel buttons, and the
// command interpreter bound to the window through its host interface.
#include "pellor/console/ConsoleDlg.h"
#include "pellor/actionmenu/ActionMenu.h"
#include "platform/ui/qt/NotificationIcon.h"

#include "pellor/patterns/CommandList.h"
#include "pellor/patterns/SplitString.h"
#include "pellor/patterns/SubstitutePlaceholders.h"
#include "pellor/automation/engine/AutomationEngine.h"
#include "pellor/automation/expression/VariableFunctions.h"
#include "pellor/automation/alarm/Alarm.h"
#include "pellor/console/ConsoleAlarmHost.h"
#include "pellor/automation/team/FollowerList.h"
#include "pellor/automation/interpreter/CommandInterpreter.h"
#include "pellor/automation/interpreter/CommandText.h"
#include "pellor/automation/interpreter/InterpreterHost.h"
#include "pellor/console/ConsoleOutput.h"
#include "pellor/console/OnlineUsersDlg.h"
#include "pellor/console/QuickButton.h"
#include "pellor/core/connection/ServerSocket.h"
#include "pellor/core/dispatch/ActionMenuHooks.h"
#include "pellor/core/model/RegexPatternMatcher.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/profile/AsciiFold.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/TimerSet.h"
#include "platform/ui/qt/UiBridge.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace pellor {
using namespace ::platform;

namespace {

// Milliseconds between anti-idle ticks when SetAntiIdleSwitch turns them on. ApplyStartSwitches
// starts the same timer from kAntiIdlePeriodMs, so change both together or the period will depend
// on how the switch was set.
constexpr int kAntiIdleMs = 60000;

} // namespace

// The window as the interpreter sees it.
class ConsoleCommandHost : public InterpreterHost {
public:
    // Keeps a reference only, so the window must outlive the host. BindCommandEntry builds it from
    // the window itself and stores it there.
    explicit ConsoleCommandHost(ConsoleDlg& dlg) : Dlg(dlg) {}

    Table& Variables() override { return Dlg.Variables; }
    PlayerCharacter& Player() override { return Dlg.Player; }
    ObjectContainer& Scene() override { return Dlg.Scene; }
    ObjectListBox& SideList() override { return Dlg.SideList; }
    std::vector<UserRecord>& Users() override { return Dlg.Users; }
    int32_t InFight() override { return Dlg.InFight; }
    int32_t SideTab() override { return Dlg.SideTab; }
    int64_t& TargetId() override { return Dlg.TargetId; }
    bool& UserLookupPending() override { return Dlg.UserLookupPending; }
    std::string& LookupName() override { return Dlg.LookupName; }
    ScriptLists& Script() override { return Dlg.Script(); }
    const PatternMatcher& Matcher() override { return RegexPatternMatcher::Shared(); }
    bool Debug() override { return Dlg.Engine && Dlg.Engine->DebugEcho; }
    void Print(const std::string& text, bool raw) override { Dlg.Print(text, raw); }
    void ShowTargetCaption(const std::string& caption) override
    {
        if (Dlg.TargetButton)
            Dlg.TargetButton->setText(QtText::FromGbk(caption));
    }
    void RebuildActionMenu() override
    {
        if (Dlg.MenuHooks)
            Dlg.MenuHooks->BuildForTarget();
    }
    void ForwardAndSend(const std::string& line) override { Dlg.ForwardAndSend(line); }
    // The remainder keeps the result in 0 to 32767 whatever RAND_MAX is on the platform.
    int Rand15() override { return std::rand() % 32768; }

    void SendLine(const std::string& line) override
    {
        if (Dlg.Socket)
            Dlg.Socket->SendLine(line);
    }
    std::string& LastCommand() override { return Dlg.LastCommand; }
    std::string& LastObj() override { return Dlg.LastObj; }
    const std::string& Channel() override { return Dlg.Channel; }
    int32_t& ShopPage() override { return Dlg.ShopPage; }
    const ServerRecord& SceneRecord() override { return Dlg.SceneRecord; }
    ObjectListBox& ExitList() override { return Dlg.ExitList; }
    // Dereferenced without a check: ExecuteCommand turns commands away while there is no engine,
    // so a running command has one.
    ConsoleAutomation& Engine() override { return *Dlg.Engine; }
    ActionMenuHooks* Menu() override { return Dlg.MenuHooks; }

    // Switches the side list to another tab. The number is stored before the refresh, because the
    // list and the freeze test both depend on it. What is typed in the command line is copied to
    // CommandText on the way.
    void ChooseSideTab(int32_t tab) override
    {
        Dlg.SideTab = tab;
        if (Dlg.CommandEdit)
            Dlg.CommandText = QtText::ToGbk(Dlg.CommandEdit->text());
        // No tab button stays checked for a number beyond the four tabs.
        Dlg.tabGroup_->setExclusive(false);
        // An exclusive QButtonGroup will not let its checked button be unchecked, which is why
        // exclusivity is lifted around this loop. With tab 5 every button ends up unchecked; with
        // tab 2 only the third stays checked.
        for (int i = 0; i < int(Dlg.tabRadios_.size()); ++i)
            Dlg.tabRadios_[i]->setChecked(i == tab);
        Dlg.tabGroup_->setExclusive(true);
        // Silent mode freezes the list on tab 0 only, so moving to another tab thaws it.
        // OnMenuSilent keeps the same rule when the mode itself changes.
        Dlg.SideList.SetFrozen(Dlg.Engine->SilentEnabled && tab == 0);
        Dlg.RefreshSideList();
    }
    void RequestTriggers(bool on) override { Dlg.OnRequest(ConsoleDlg::kReqTriggers, on ? 1 : 0); }
    void SetAntiIdle(bool on) override { Dlg.SetAntiIdleSwitch(on); }
    void SetSessionLog(bool on) override { Dlg.SwitchSessionLog(on, false); }
    void LogLine(const std::string& text) override { Dlg.WriteLogLine(text); }
    void ClearScreen() override { Dlg.OnMenuClearScreen(); }
    void ShowBalloon(const std::string& title, const std::string& text) override
    {
        if (Dlg.TrayIcon)
            Dlg.TrayIcon->ShowMessage(QtText::FromGbk(title), QtText::FromGbk(text), 10000);
    }
    int64_t CounterNow() override { return Dlg.CounterNow(); }
    int64_t CounterFrequency() override { return Dlg.CounterFrequency; }
    int64_t& PingStamp() override { return Dlg.PingStamp; }
    std::time_t WallNow() override { return Dlg.WallNow(); }
    void Exit() override
    {
        // The window ends once this command has returned: a trigger, loop or
        // worker thread waiting on it is let go before the engine joins it.
        QMetaObject::invokeMethod(&Dlg, [dlg = &Dlg] { dlg->accept(); }, Qt::QueuedConnection);
    }
    std::string ProgramFolder() override { return Dlg.ProgramPath.Folder(); }
    // Pauses a command list without blocking the window. A worker thread can simply sleep; on the
    // window's own thread a sleep would stop painting, socket reads and timers, so a nested event
    // loop runs there instead.
    void Wait(int milliseconds) override
    {
        if (QThread::currentThread() != Dlg.thread()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            return;
        }
        // On the window's thread the wait keeps the window alive: events,
        // records and timers go on while the typed list waits its turn.
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        // Closing the window also ends the wait, so the nested loop does not hold up the exit for
        // the rest of the delay.
        QObject::connect(&Dlg, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bool SetAlarm(const std::string& text) override
    {
        // The alarm is built on first use. The glue object comes first because the alarm is
        // constructed from a reference to it, and both are kept in the window so that they last
        // beyond this command.
        if (!Dlg.AlarmTimer) {
            Dlg.AlarmGlue = std::make_shared<ConsoleAlarmHost>(Dlg);
            Dlg.AlarmTimer = std::make_shared<Alarm>(*Dlg.AlarmGlue);
        }
        Dlg.AlarmTimer->Command(text);
        return true;
    }
    double AlarmSecondsLeft() override { return Dlg.AlarmTimer ? Dlg.AlarmTimer->SecondsLeft() : 0.0; }
    bool Lead(const std::string& text) override
    {
        Dlg.LeadCommand(text);
        return true;
    }
    bool Tell(const std::string& text) override
    {
        Dlg.TellCommand(text);
        return true;
    }
    void TellFollowersTarget(int64_t id) override { Dlg.TellFollowersTarget(id); }
    bool ShowHelp(const std::string& word) override
    {
        Dlg.ShowHelp(word);
        return true;
    }
    bool LoadScript(const std::string& path) override { return Dlg.LoadScriptCommand(path); }

    // The automation's services; a stand-in engine offers none of them.
    bool StartLoop() override
    {
        AutomationEngine* engine = Automation();
        if (engine)
            engine->StartLoop();
        return engine;
    }
    bool StopLoop() override
    {
        AutomationEngine* engine = Automation();
        if (engine)
            engine->StopLoop();
        return engine;
    }
    bool StartWorker(const std::string& word, const std::string& argument, int delayMs) override
    {
        AutomationEngine* engine = Automation();
        if (!engine)
            return false;
        // The workers read their argument from the command as typed: after
        // "!Give " and "!Drop?" six bytes, after "!buy" and "!for" four.
        const bool spaced = word == "!Give" || word == "!Drop";
        // The word and its argument are joined again into the typed form. "!Give" with "sword"
        // becomes "!Give sword", while "!buy" with "sword" becomes "!buysword". An empty argument
        // passes the bare word, with no trailing space.
        return engine->StartWorker(argument.empty() ? word : word + (spaced ? " " : "") + argument, delayMs);
    }
    bool GoCommand(const std::string& place, int delayMs, int mode) override
    {
        AutomationEngine* engine = Automation();
        if (engine)
            engine->GoCommand(place, delayMs, mode);
        return engine;
    }
    bool ClearRouteSteps() override
    {
        AutomationEngine* engine = Automation();
        if (engine)
            engine->Script.RouteSteps.Clear();
        return engine;
    }
    // Fires a trigger by its section name, ignoring ASCII case. Returns 1 when it fired, 0 when no
    // such trigger was found and -1 when the engine is not an AutomationEngine. Shared triggers
    // leave the current set alone; a trigger from a numbered set makes that set current.
    int GotoTrigger(const std::string& name) override
    {
        AutomationEngine* engine = Automation();
        if (!engine)
            return -1;
        ScriptFile& script = engine->Script;
        if (AsciiFold::Equal(std::string_view(name).substr(0, 6), "share_")) {
            for (const CommandRecord& record : script.SharedTriggers)
                if (AsciiFold::Equal(record.Section, name)) {
                    engine->FireTrigger(record);
                    return 1;
                }
            return 0;
        }
        // The set number is read from what follows the first six characters of the name. Numbers
        // below 1 name no set.
        const int32_t number = DecimalText::ToInt32(std::string_view(name).substr(6));
        if (number < 1)
            return 0;
        // CurrentSet holds a position in TriggerSets, not the set's Number. If set number 7 is
        // stored first, a match makes CurrentSet 0. Only the first set with the number is
        // searched; when the name is missing there, the result is 0 without trying later sets.
        for (std::size_t set = 0; set < script.TriggerSets.size(); ++set) {
            if (script.TriggerSets[set].Number != number)
                continue;
            for (const CommandRecord& record : script.TriggerSets[set].Triggers)
                if (AsciiFold::Equal(record.Section, name)) {
                    // The old set is saved before it is overwritten, and both fields are settled
                    // before the trigger fires, so its commands already run under the new set.
                    engine->PreviousSet = engine->CurrentSet;
                    engine->CurrentSet = int32_t(set);
                    engine->FireTrigger(record);
                    return 1;
                }
            return 0;
        }
        return 0;
    }
    bool AddCapturePattern(const std::string& element) override
    {
        AutomationEngine* engine = Automation();
        if (!engine)
            return false;
        ScriptFile& script = engine->Script;
        CapturePattern capture(element);
        // Compiled with the script's current name, ID and TransObj before it joins the list, so
        // SeekPatterns receives it ready for use.
        capture.Compile(script.Name, script.ID, script.TransObj);
        script.SeekPatterns.push_back(std::move(capture));
        return true;
    }
    // Removes every capture whose pattern text equals the argument exactly, duplicates included.
    // The result is true even when nothing matched; false means only that there is no
    // AutomationEngine.
    bool RemoveCapturePatterns(const std::string& patternText) override
    {
        AutomationEngine* engine = Automation();
        if (!engine)
            return false;
        std::vector<CapturePattern>& seek = engine->Script.SeekPatterns;
        for (auto it = seek.begin(); it != seek.end();) {
            if (it->Pattern == patternText) {
                // The compiled form is released before the element is erased. erase returns the
                // next element, so the iterator moves on only in the other branch; advancing here
                // too would skip a neighbour.
                it->FreeCompiled();
                it = seek.erase(it);
            } else {
                ++it;
            }
        }
        return true;
    }
    // !click and !num work the action menu.
    int MenuItemCount() override { return Dlg.ActionPopup ? Dlg.ActionPopup->GetItemCount() : -1; }
    bool ChooseMenuItem(int n) override { return Dlg.ActionPopup && Dlg.ActionPopup->ChooseItem(n); }
    bool ClickMenuAt(int x, int y) override { return Dlg.ActionPopup && Dlg.ActionPopup->ClickAt(x, y); }
    bool PresetInput(const std::string& text) override
    {
        if (!Dlg.ActionPopup)
            return false;
        Dlg.ActionPopup->PresetInput(text);
        return true;
    }
    // Looks for the first quick button whose Msg equals the caption and runs its commands. Buttons
    // with an empty Msg are passed over, so an empty caption finds nothing. Returns 1 when run, 0
    // when not found, -1 without an AutomationEngine.
    int RunQuickButton(const std::string& caption) override
    {
        AutomationEngine* engine = Automation();
        if (!engine)
            return -1;
        for (QPushButton* b : Dlg.QuickButtons) {
            auto* button = dynamic_cast<QuickButton*>(b);
            if (button && !button->Command.Msg.empty() && button->Command.Msg == caption) {
                // Id 0, as a click runs it: a newer trigger does not cut it short.
                engine->RunCommandList(CommandList(button->Command), 0);
                return 1;
            }
        }
        return 0;
    }

private:
    // Null when the window has no engine or one of another kind. The service methods turn that
    // into false or -1 instead of failing.
    AutomationEngine* Automation() { return dynamic_cast<AutomationEngine*>(Dlg.Engine.get()); }

    ConsoleDlg& Dlg;
};

// Gives callers a valid reference in each case: the engine's script when it is an
// AutomationEngine, otherwise the window's own noScript_. It is looked up on each call, so the
// answer follows the engine.
ScriptLists& ConsoleDlg::Script()
{
    if (auto* engine = dynamic_cast<AutomationEngine*>(Engine.get()))
        return engine->Script;
    return noScript_;
}

// Must run before a command, a variable expansion or a target change, since those go through
// Interpreter_ without checking it. The host is created first because the interpreter is
// constructed from a reference to it.
void ConsoleDlg::BindCommandEntry()
{
    CommandHost_ = std::make_shared<ConsoleCommandHost>(*this);
    Interpreter_ = std::make_shared<CommandInterpreter>(*CommandHost_);
    SetAtHook = [](const std::string&, const std::vector<std::string>& args) { return VariableFunctions::SetAt(args); };
    QObject::connect(CommandEdit, &QLineEdit::returnPressed, this, [this] { OnOK(); });
    QObject::connect(ChannelButton, &QPushButton::clicked, this, [this] { OnChannelButton(); });
    QObject::connect(GoButton, &QPushButton::clicked, this, [this] { OnGo(); });
    QObject::connect(ExitListView, &QListWidget::itemDoubleClicked, this,
                     [this](QListWidgetItem* item) { OnExitListDoubleClick(ExitListView->row(item)); });
    QObject::connect(ExitListView, &QListWidget::currentRowChanged, this, [this](int row) { OnExitListSelection(row); });
    QObject::connect(SideListView, &QListWidget::currentRowChanged, this, [this](int row) { OnSideListSelection(row); });
    QObject::connect(SideListView, &QListWidget::itemDoubleClicked, this,
                     [this](QListWidgetItem* item) { OnSideListDoubleClick(SideListView->row(item)); });
}

// The way into the interpreter for typed lines, menus, buttons and remote commands. A call from
// another thread is handed to the window's thread through Bridge and its result passed back.
// Without an engine, or once the window is destroyed, it answers 1, which RunCommandParts does not
// take as a stop.
int ConsoleDlg::ExecuteCommand(const std::string& command, int delayMs)
{
    if (!Engine || Destroyed)
        return 1;
    if (QThread::currentThread() != thread()) {
        int result = 1;
        // The lambda writes to a local by reference, so this relies on Call returning only after
        // the lambda has run.
        Bridge->Call([&] { result = ExecuteCommand(command, delayMs); });
        return result;
    }
    return Interpreter_->ExecuteCommand(command, delayMs);
}

// Expands a copy and leaves the argument untouched. The complete pointer is optional; when given,
// it receives whether the whole text could be expanded, which callers need before storing the
// result.
std::string ConsoleDlg::ExpandVariables(const std::string& text, bool fromPattern, bool* complete)
{
    // The variables, the world and the target belong to the window's thread.
    if (QThread::currentThread() != thread()) {
        std::string expanded = text;
        Bridge->Call([&] { expanded = ExpandVariables(text, fromPattern, complete); });
        return expanded;
    }
    std::string expanded = text;
    const bool done = Interpreter_->Expander().Expand(expanded, fromPattern).complete;
    if (complete)
        *complete = done;
    return expanded;
}

// Fills in the placeholders for name, ID and tie. The script's own Name and ID win over the
// player's when they are not empty. TransObj is used only if the player is found to have it;
// otherwise the word "tie" stands. tieAsPattern decides whether TransObj is looked up through the
// regex matcher.
std::string ConsoleDlg::PreparePlaceholders(const std::string& text, bool tieAsPattern)
{
    const ScriptLists& script = Script();
    const std::string name = script.Name.empty() ? Player.Name : script.Name;
    const std::string id = script.ID.empty() ? Player.IdText : script.ID;
    std::string tie = "tie";
    if (!script.TransObj.empty() &&
        Player.FindByIdName(script.TransObj, tieAsPattern ? &RegexPatternMatcher::Shared() : nullptr))
        tie = script.TransObj;
    std::string prepared = text;
    SubstitutePlaceholders(prepared, name, id, tie, false, false);
    return prepared;
}

// Runs the pieces in order and stops at the first that returns 0. For "a;b;c", if b returns 0 then
// c is not run.
void ConsoleDlg::RunCommandParts(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    SplitString(text, parts, separator);
    for (const std::string& part : parts)
        if (ExecuteCommand(part, 0) == 0)
            break;
}

// Handles Enter in the command line. The line goes to the followers before placeholders are filled
// in, so they receive the text as typed rather than the leader's name and ID.
void ConsoleDlg::OnOK()
{
    std::string text = QtText::ToGbk(CommandEdit->text());
    // Strips trailing spaces only: "look  " becomes "look". A line of nothing but spaces has no
    // last non-space character, so it is erased from position 0 and nothing is sent or run.
    text.erase(text.find_last_not_of(' ') == std::string::npos ? 0 : text.find_last_not_of(' ') + 1);
    CommandText = text;
    if (!text.empty() && Team && Team->LeaderMode())
        ForwardToFollowers(text);
    if (!text.empty())
        RunCommandParts(PreparePlaceholders(text, true), ';');
    // A command may have ended the window, and the edit line must not be touched after that.
    if (Destroyed)
        return;
    // The next typing replaces the line; nothing is echoed.
    CommandEdit->selectAll();
    CommandEdit->end(true);
}

void ConsoleDlg::RunCustomMenuItem(int id)
{
    // The cast to an unsigned type folds two range checks into one. An id one below
    // kCustomMenuFirstId gives -1, which becomes a huge index and fails the size test.
    const std::size_t index = std::size_t(id - kCustomMenuFirstId);
    if (index >= CustomMenuCommands.size() || CustomMenuCommands[index].empty())
        return;
    RunCommandParts(PreparePlaceholders(CustomMenuCommands[index], false), ';');
}

// Runs a command and remembers it in LastCommand. Text starting with "seekcmd" loses those 7
// characters and is not remembered, and "@re" is not remembered either, so it leaves the earlier
// command in place.
int ConsoleDlg::OnRunCommand(int delayMs, const std::string& text)
{
    if (CommandText::Starts(text, "seekcmd"))
        return ExecuteCommand(text.substr(7), delayMs);
    if (!CommandText::EqualsNoCase(text, "@re"))
        LastCommand = text;
    return ExecuteCommand(text, delayMs);
}

// Placeholders are filled in first, so LastCommand holds the finished text and not the one
// received.
int ConsoleDlg::OnRemoteCommand(int delayMs, const std::string& text)
{
    return OnRunCommand(delayMs, PreparePlaceholders(text, true));
}

int ConsoleDlg::OnSendToServer(const std::string& text)
{
    return SendCommand(text);
}

// Text without a line break is sent whole, because the failed search yields npos. "a\r\nb" sends
// just "a".
int ConsoleDlg::OnRemoteSend(const std::string& text)
{
    // One line: a CR or LF inside would start another line in the stream.
    return SendCommand(text.substr(0, text.find_first_of("\r\n")));
}

// A wparam of 1 selects the player's own character and ignores the id. The result is 1 whether or
// not the selection succeeded.
int ConsoleDlg::OnRemoteSelectTarget(int wparam, int64_t id)
{
    SelectTargetById(wparam == 1 ? Player.Id : id);
    return 1;
}

std::string ConsoleDlg::OnQueryAccount() const
{
    return Profile ? Profile->Id : std::string();
}

// Answers requests by number. The argument's meaning depends on the request: a flag, an amount, or
// a pointer to a std::string that must stay valid for the call. Unknown numbers return 0.
intptr_t ConsoleDlg::OnRequest(int subCode, intptr_t argument)
{
    switch (subCode) {
    case kReqTrayReset:
        ShowDisconnected();
        return 1;
    case kReqLoopState:
        // Only the menu mark and the title follow the reported state; the loop itself is neither
        // started nor stopped here.
        CheckMenuItem(kMenuLoop, argument != 0);
        Engine->UpdateTitle();
        return 1;
    case kReqAddExperience:
        // Amounts add up until the statistics are restarted: 100 and then 50 give 150.
        // RunTimerStats is called at once so the fields need not wait for the next tick, though it
        // shows them only while the statistics are on.
        ExperienceGained += static_cast<int32_t>(argument);
        ExperienceText = std::to_string(ExperienceGained);
        RunTimerStats();
        return 1;
    case kReqAntiIdle:
        SetAntiIdleSwitch(argument != 0);
        return 1;
    case kReqTriggers:
        CheckMenuItem(kMenuTriggers, argument != 0);
        // The state is set, not toggled, so asking twice for the same state changes nothing.
        Engine->TriggersEnabled = argument != 0;
        Engine->UpdateTitle();
        return 1;
    case kReqSetTarget: {
        const auto* text = reinterpret_cast<const std::string*>(argument);
        LastObj = text ? *text : std::string();
        return ResolveTarget(LastObj, false) ? 1 : 0;
    }
    case kReqFightState:
        return InFight;
    case kReqFindInList: {
        const auto* pattern = reinterpret_cast<const std::string*>(argument);
        // -1 stands for a missing pattern, because 0 is a valid row.
        return pattern ? SideList.FindRow(*pattern, 2) : -1;
    }
    case kReqTriggerStarted:
        Engine->UpdateTitle();
        return 1;
    case kReqPrint:
    case kReqPrintToo:
        if (const auto* text = reinterpret_cast<const std::string*>(argument))
            Print(*text, true);
        return 1;
    default:
        return 0;
    }
}

void ConsoleDlg::SetAntiIdleSwitch(bool on)
{
    Engine->AntiIdleEnabled = on;
    CheckMenuItem(kMenuAntiIdle, on);
    // Killed in both cases: turning the switch off needs it, and turning it on again starts a
    // fresh full period.
    Timers_->Kill(kTimerAntiIdle);
    if (on)
        Timers_->Start(kTimerAntiIdle, kAntiIdleMs);
    Engine->UpdateTitle();
}

// Turns the session log on or off. boxOnFailure is passed on to OpenSessionLog; when it is false,
// a failure to open is printed in the window instead. The menu mark is taken from LogEnabled at
// the end, so a failed start does not show as checked.
void ConsoleDlg::SwitchSessionLog(bool on, bool boxOnFailure)
{
    if (!on) {
        CheckMenuItem(kMenuRecord, false);
        Engine->LogEnabled = false;
        if (SessionLog) {
            // The closing stamp has to be written while the file is still open.
            WriteLogStamp("%m-%d %H:%M:%S关闭记录.\n");
            std::fclose(SessionLog);
            SessionLog = nullptr;
        }
    } else {
        // A log that "!R" opened is taken over rather than refused.
        if (SessionLog || OpenSessionLog(boxOnFailure)) {
            WriteLogStamp("%m-%d %H:%M:%S打开记录.\n");
            Engine->LogEnabled = true;
        } else if (!boxOnFailure) {
            Print("打开记录文件失败。");
        }
        CheckMenuItem(kMenuRecord, Engine->LogEnabled);
    }
    Engine->UpdateTitle();
}

// Writes one line even when logging is off: the file is opened for it and closed again straight
// after. While LogEnabled is set the file stays open for the lines that follow.
void ConsoleDlg::WriteLogLine(const std::string& text)
{
    if (!SessionLog && !OpenSessionLog(false))
        return;
    AppendToLog(text);
    if (!Engine->LogEnabled) {
        std::fclose(SessionLog);
        SessionLog = nullptr;
    }
}

// The verb "none" clears the channel and gives the button its default caption, whatever the label
// says. Other verbs are stored, and the label goes on the button.
void ConsoleDlg::SetChannel(const std::string& label, const std::string& verb)
{
    if (verb == "none") {
        Channel.clear();
        if (ChannelButton)
            ChannelButton->setText(QtText::FromGbk("频道"));
    } else {
        Channel = verb;
        if (ChannelButton)
            ChannelButton->setText(QtText::FromGbk(label));
    }
}

void ConsoleDlg::OnChannelButton()
{
    ExecuteCommand("_setchannel", 0);
}

// Acts on the chosen destination. The last entry is special: it sets its own target and runs
// "/use". The others run "/trans" with their position, so in a list of 5, index 2 gives "/trans 2"
// and index 4 takes the "/use" path. The order of the combo's entries therefore matters.
void ConsoleDlg::OnGo()
{
    const int index = DestinationCombo->currentIndex();
    if (index < 0)
        return;
    if (index == DestinationCombo->count() - 1) {
        ResolveTarget("huicheng juanzhou", false);
        ExecuteCommand("/use", 0);
        return;
    }
    ResolveTarget(Script().TransObj.empty() ? "tie" : Script().TransObj, true);
    ExecuteCommand("/trans " + std::to_string(index), 0);
}

void ConsoleDlg::OnExitListDoubleClick(int row)
{
    // In a fight the list holds the carried items: the action menu opens.
    if (InFight) {
        if (MenuHooks)
            MenuHooks->Show();
        return;
    }
    // The header and the separator are not exits.
    if (row < 2 || row >= ExitList.GetCount())
        return;
    // The leader's followers take the same exit.
    ForwardAndSend("go 0 " + ExitList.GetRowText(row));
}

// Selects a carried item as the target during a fight; outside one, selecting an exit does
// nothing. A row with id 0, or an id the player does not carry, puts the neutral caption and an
// empty ID text in place.
void ConsoleDlg::OnExitListSelection(int row)
{
    if (!InFight)
        return;
    TargetId = ExitList.GetRowId(row);
    const GameObject* carried = TargetId ? Player.FindById(TargetId) : nullptr;
    if (carried)
        SetTarget(carried->Name, carried->IdText);
    else
        SetTarget("目标", "");
}

void ConsoleDlg::OnSideListSelection(int row)
{
    // Row -1 means the selection was cleared. Only tabs 0 and 1 turn a row into a target.
    if (row < 0 || (SideTab != 0 && SideTab != 1))
        return;
    SelectTargetById(SideList.GetRowId(row));
}

void ConsoleDlg::OnSideListDoubleClick(int row)
{
    // During a fight the top row works as a stop button; other rows open the action menu.
    if (row == 0 && InFight) {
        ExecuteCommand("/halt", 0);
        return;
    }
    if (MenuHooks)
        MenuHooks->Show();
}

bool ConsoleDlg::ResolveTarget(const std::string& text, bool pattern)
{
    return Interpreter_->Targets().ResolveTarget(text, pattern);
}

bool ConsoleDlg::SelectTargetById(int64_t id)
{
    return Interpreter_->Targets().SelectTargetById(id);
}

void ConsoleDlg::SetTarget(const std::string& name, const std::string& idText)
{
    Interpreter_->Targets().SetTarget(name, idText);
}

// Flips one mode per call. Modes that break out of the switch refresh the title at the end; the
// anti-stall case returns before that.
void ConsoleDlg::OnModeMenu(int id)
{
    // The leader's followers switch the same way.
    auto forward = [this](const char* command) {
        if (Team && Team->LeaderMode())
            ForwardToFollowers(command);
    };
    switch (id) {
    case kMenuLeaderMode:
        Engine->CaptainMode = !Engine->CaptainMode;
        break;
    case kMenuTriggers: {
        // The state is read before the toggle, because followers are told the resulting state and
        // not to toggle. If triggers were on, they get "$t0", so one that was already off stays
        // off.
        const bool wasOn = Engine->TriggersEnabled;
        Engine->ToggleTriggers();
        CheckMenuItem(kMenuTriggers, Engine->TriggersEnabled);
        forward(wasOn ? "$t0" : "$t1");
        break;
    }
    case kMenuLoop: {
        // The direction comes from the menu mark, not from an engine flag, so the mark has to be
        // kept in step; kReqLoopState does that when the loop changes elsewhere.
        const bool wasChecked = IsMenuItemChecked(kMenuLoop);
        CheckMenuItem(kMenuLoop, !wasChecked);
        Engine->ToggleLoop();
        forward(wasChecked ? "$c0" : "$c1");
        break;
    }
    case kMenuExpStats:
        // The counters restart only when the statistics are switched on. Switching them off leaves
        // the last figures in place.
        if (!Engine->ExpStatsEnabled) {
            ExperienceGained = 0;
            ExperienceText = "0";
            StatsStart = WallNow();
        }
        Engine->ExpStatsEnabled = !Engine->ExpStatsEnabled;
        CheckMenuItem(kMenuExpStats, Engine->ExpStatsEnabled);
        break;
    case kMenuAntiIdle:
        SetAntiIdleSwitch(!Engine->AntiIdleEnabled);
        break;
    case kMenuAutoClear:
        Engine->AutoClear = !Engine->AutoClear;
        CheckMenuItem(kMenuAutoClear, Engine->AutoClear);
        break;
    case kMenuAntiStall: {
        const bool on = !IsMenuItemChecked(kMenuAntiStall);
        CheckMenuItem(kMenuAntiStall, on);
        if (Socket) {
            Socket->StallCheckOn = on;
            // The idle period is counted from now. With an old stamp, RunTimerStats could report a
            // stall at its next run.
            Socket->SendStamp = CounterNow();
        }
        return;
    }
    case kMenuHotKeys:
        // The flag still holds the old state here and is flipped afterwards, so registration and
        // flag change together.
        if (Engine->HotKeysEnabled)
            Engine->ReleaseHotKeys();
        else
            Engine->RegisterHotKeys();
        Engine->HotKeysEnabled = !Engine->HotKeysEnabled;
        break;
    default:
        return;
    }
    Engine->UpdateTitle();
}

// Returns true when the id belonged to this group, false so that the caller can try it elsewhere.
// A new mode needs a case both here and in OnModeMenu.
bool ConsoleDlg::OnCommandMenu(int id)
{
    switch (id) {
    case kMenuCommandHelp:
        ShowHelp("");
        return true;
    case kMenuSilent:
        OnMenuSilent();
        return true;
    case kMenuEditScript:
        OnEditScript();
        return true;
    case kMenuOpenScript:
        OnOpenScript();
        return true;
    case kMenuReloadScript:
        OnReloadScript();
        return true;
    case kMenuTakeNameId:
        OnGetNameId();
        return true;
    case kMenuLeaderMode:
    case kMenuTriggers:
    case kMenuLoop:
    case kMenuExpStats:
    case kMenuAntiIdle:
    case kMenuAutoClear:
    case kMenuAntiStall:
    case kMenuHotKeys:
        OnModeMenu(id);
        return true;
    default:
        return false;
    }
}

void ConsoleDlg::OnMenuSilent()
{
    Engine->SilentEnabled = !Engine->SilentEnabled;
    CheckMenuItem(kMenuSilent, Engine->SilentEnabled);
    if (Engine->SilentEnabled) {
        if (SideTab == 0)
            SideList.SetFrozen(true);
    } else {
        // Thawed whichever tab is showing, then rebuilt so that the view catches up with changes
        // made while it was frozen.
        SideList.SetFrozen(false);
        SideList.Rebuild();
    }
    Engine->UpdateTitle();
}

}  // namespace pellor
