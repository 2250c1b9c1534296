#pragma once
// The text client's one window: the console, the command line, the side
// lists and the quick buttons; it owns the connection, the automation, the
// object model of the scene and of the own character, and the session log.
#include "pellor/automation/expression/ScriptLists.h"
#include "pellor/core/dispatch/ConsoleAutomation.h"
#include "pellor/core/stream/FilePathParts.h"
#include "pellor/core/model/GoodsRecord.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/stream/RecordSink.h"
#include "pellor/core/model/ServerRecord.h"
#include "pellor/core/connection/ServerSocketHost.h"
#include "pellor/core/model/SkillRecord.h"
#include "pellor/core/model/UserRecord.h"
#include "platform/ipc/IpcMessage.h"

#include <QDialog>
#include <QIcon>
#include <QRect>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform { class IpcEndpoint; }
namespace platform { class MessageBoxes; }
class QAbstractButton;
class QAction;
class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QSocketNotifier;
namespace platform { class NotificationIcon; }
namespace platform { class TimerSet; }
namespace platform { class UiBridge; }

namespace pellor {
using namespace ::platform;

class ActionMenu;
class Alarm;
class FollowerList;
class CommandInterpreter;
class ConsoleCommandHost;
class ConsoleOutput;
class LoginProfile;
class OnlineUsersDlg;
class ServerSocket;

class ConsoleDlg : public QDialog, public RecordSink, public ServerSocketHost {
public:
    // Window timers.
    static constexpr int kTimerStats = 10;
    static constexpr int kTimerAntiIdle = 20;
    static constexpr int kTimerReconnect = 1312;
    static constexpr int kTimerRoomFile = 1314;
    static constexpr int kTimerScript = 1315;
    static constexpr int kTimerPreCommands = 1316;
    // Between the start steps: the room file, the script, the connection.
    static constexpr int kStartStepMs = 10;
    // The window's first caption and its message boxes' title.
    static constexpr const char* kAppTitle = "Duskvale客户端";
    // Menu bar items.
    static constexpr int kMenuReconnect = 32772;
    static constexpr int kMenuExit = 32773;
    static constexpr int kMenuClearScreen = 32777;
    static constexpr int kMenuAbout = 32778;
    static constexpr int kMenuLeaderMode = 32779;
    static constexpr int kMenuOpenScript = 32780;
    static constexpr int kMenuEditScript = 32781;
    static constexpr int kMenuReloadScript = 32782;
    static constexpr int kMenuTakeNameId = 32783;
    static constexpr int kMenuTriggers = 32784;
    static constexpr int kMenuLoop = 32785;
    static constexpr int kMenuExpStats = 32786;
    static constexpr int kMenuAntiIdle = 32787;
    static constexpr int kMenuAutoClear = 32788;
    static constexpr int kMenuAntiStall = 32789;
    static constexpr int kMenuHotKeys = 32790;
    static constexpr int kMenuRecord = 32793;
    static constexpr int kMenuSilent = 32794;
    static constexpr int kMenuCommandHelp = 32796;
    static constexpr int kMenuEncryptLoginFile = 32797;
    static constexpr int kMenuOnlinePlayers = 32798;
    static constexpr int kMenuSchoolOnline = 32799;
    static constexpr int kMenuGangOnline = 32800;
    static constexpr int kCustomMenuFirstId = 2500;
    static constexpr int kQuickButtonCount = 12;
    static constexpr int kQuickButtonFirstId = 2000;
    static constexpr int kMaxColourCodes = 100;

    // Nanoseconds of a steady clock (the performance counter) and the local
    // time in seconds; tests drive both.
    struct Clocks {
        std::function<int64_t()> counter;
        std::function<std::time_t()> wall;
    };
    using EngineFactory = std::function<std::unique_ptr<ConsoleAutomation>(ConsoleDlg&)>;

    explicit ConsoleDlg(QWidget* parent = nullptr);
    ~ConsoleDlg() override;

    // Before the window is shown (tests; the program keeps the defaults).
    void SetClocks(Clocks clocks);
    void SetEngineFactory(EngineFactory factory);
    void SetMessageBoxes(MessageBoxes* boxes);

    // Initialisation runs once, when the window is first shown.
    bool OnInitDialog();
    int ConnectAndLogin();
    void OnMenuReconnect();
    void OnTimer(int id);
    bool DestroyWindow();

    // Console output and the session log.
    void Print(const std::string& text, bool raw = false, bool inertLinks = false);
    void InsertLinks(const std::string& text, bool undo, bool plain);
    void OnLinkClick(int64_t position);
    void OnMenuClearScreen();
    // reportFailure: a message box when the folder or the file cannot be opened.
    bool OpenSessionLog(bool reportFailure = true);
    void OnMenuRecord();

    void AddTrayIcon();
    void RequestSkillDetails();
    // "%I64d %s": the own object id in front; the send result.
    int SendCommand(const std::string& text);
    void OnTabRadio();
    void OnMenuOnlinePlayers();
    void OnMenuSchoolOnline();
    void OnMenuGangOnline();
    void OnMenuEncryptLoginFile();
    // 关于: the program's file version, when it has one.
    void OnMenuAbout();
    // F1; always true.
    bool OnHelpInfo();
    // The help for the text after "help"; empty: the contents page.
    void ShowHelp(const std::string& word);
    void OnMenuCommand(int id);
    void CheckMenuItem(int id, bool checked);
    bool IsMenuItemChecked(int id) const;
    // The menu bar's item of that id, or none.
    QAction* MenuAction(int id) const;
    int64_t CounterNow() const;
    std::time_t WallNow() const;
    TimerSet& Timers() { return *Timers_; }
    // Worker threads reach the window through this; message boxes through Messages().
    UiBridge& UiThread() { return *Bridge; }
    MessageBoxes& Messages() { return *Boxes; }
    ConsoleOutput& OutputControl() { return *Output; }
    // The console keeps about this many lines, the oldest dropped first; the
    // session log keeps them all.
    static constexpr int kOutputLineLimit = 10000;
    void SetOutputLineLimit(int lines) { outputLineLimit_ = lines; }

    // ServerSocketHost
    void PrintStatus(const std::string& text) override;
    void ShowDisconnected() override;
    void StartReconnectTimer(int delayMs) override;
    void KillReconnectTimer() override;
    void WatchSocket(int fd) override;
    void UnwatchSocket() override;

    // ---- Record dispatcher (ConsoleDlgRecords.cpp and beside it) ----
    void HandleRecord(char* text) override;
    // ---- end of the record dispatcher ----

    // Members, in the window's own order.
    LoginProfile* Profile = nullptr;
    QLineEdit* TimeEdit = nullptr;
    QLineEdit* CommandEdit = nullptr;
    ObjectListBox ExitList;
    QPushButton* TargetButton = nullptr;
    ObjectListBox SideList;
    ConsoleOutput* Output = nullptr;
    std::string CommandText;
    int32_t SideTab = 0;
    std::string RateText;
    std::string ExperienceText;
    NotificationIcon* TrayIcon = nullptr;
    FilePathParts ProgramPath;
    QIcon AppIcon;
    bool NameIdTaken = false;
    std::unique_ptr<ServerSocket> Socket;
    std::array<QPushButton*, kQuickButtonCount> QuickButtons{};
    std::atomic<bool> BuyInProgress{false};
    int32_t ShopPage = 0;
    ServerRecord SceneRecord;
    int32_t InFight = 0;
    std::unique_ptr<ConsoleAutomation> Engine;
    std::shared_ptr<Alarm> AlarmTimer;
    std::shared_ptr<class ConsoleAlarmHost> AlarmGlue;
    ObjectContainer Scene;
    PlayerCharacter Player;
    std::FILE* SessionLog = nullptr;
    QMenu* CustomMenu = nullptr;
    std::shared_ptr<ActionMenu> ActionPopup;
    OnlineUsersDlg* OnlineDlg = nullptr;
    std::vector<std::string> CustomMenuCommands;
    std::unordered_map<std::string, SkillRecord> MasterSkills;
    std::vector<UserRecord> Users;
    std::unordered_map<std::string, std::string> Variables;
    int64_t TargetId = 0;
    std::vector<GoodsRecord> ShopGoods;
    std::unordered_map<std::string, uint32_t> Colors;
    int64_t ExperienceGained = 0;
    bool UserLookupPending = false;
    std::string LookupName;
    QRect ClientRect;
    std::string LastCommand;
    std::string LastObj;
    std::string Channel;
    int32_t StatsSeconds = 0;
    int64_t CounterFrequency = 0;
    int64_t PingStamp = 0;
    std::time_t StatsStart = 0;
    // Keyed by the position among all text shown since the last clear, so a
    // position stays one link's while older lines are dropped.
    std::unordered_map<int64_t, std::string> Links;
    // Major, minor and the two parts of the second word; none: 关于 shows nothing.
    std::optional<std::array<int, 4>> FileVersion;

    // Controls without a member of their own.
    QPushButton* ChannelButton = nullptr;
    QListWidget* ExitListView = nullptr;
    QListWidget* SideListView = nullptr;
    std::array<QAbstractButton*, 4> tabRadios_{};
    QButtonGroup* tabGroup_ = nullptr;
    QLineEdit* ExperienceEdit = nullptr;
    QLineEdit* RateEdit = nullptr;
    std::array<QWidget*, 3> StatLabels{};
    QComboBox* DestinationCombo = nullptr;
    QPushButton* GoButton = nullptr;
    QMenuBar* MenuBar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    void BuildMenuBar();
    void PlaceControls();
    void OnSize(int width, int height);
    void ReadCustomMenu();
    void ReadColors();
    void ResetOutputColors();
    uint32_t ColorOf(const std::string& name);
    void InsertRun(const std::string& text);
    void ScrollDownOneLine();
    void DropOldestLines();
    void AppendToLog(const std::string& text);
    void WriteLogStamp(const char* format);
    void ApplyStartSwitches();
    void RunTimerStats();
    void SetCaptionGbk(const std::string& title);
    std::string SessionLogFolder() const;
    void RunOnlineUsers(int32_t kind);

    // The tray's picture while no connection is open.
    QIcon disconnectedIcon_;

    std::unique_ptr<TimerSet> Timers_;
    std::unique_ptr<UiBridge> Bridge;
    std::unique_ptr<MessageBoxes> OwnBoxes;
    MessageBoxes* Boxes = nullptr;
    QSocketNotifier* Notifier = nullptr;
    std::map<int, QAction*> MenuItems;
    Clocks Clocks_;
    EngineFactory EngineFactory_;
    uint32_t CurrentColor = 0; // colour of the text inserted next
    int outputLineLimit_ = kOutputLineLimit;
    bool Initialised = false;
    bool Destroyed = false;

    // Record dispatcher, side lists and variables
public:
    void RefreshSideList();
    void ListFightScene();
    void ListCarriedItems(ObjectListBox& list);
    // "!set" / "!sset"; always 1.
    int SetVariableCommand(const std::string& command, bool silent);
    bool LoadVariablesFile(const std::string& path);
    // A failed write is reported as a system line.
    bool SaveVariablesFile(const std::string& path);
    // The login's variables file, as a file-system path.
    std::string VariablesFilePath() const;
    // Parts built elsewhere plug in here; an unset hook is skipped.
    class ActionMenuHooks* MenuHooks = nullptr;
    std::function<void(const std::string& name, const std::string& id)> NameScriptHook;
    std::function<std::string(const std::string&, const std::vector<std::string>&)> SetAtHook;
    std::shared_ptr<class RecordDispatcher> Dispatcher;
    std::shared_ptr<class DispatchHost> DispatchGlue;

    // ---- Commands, requests and messages (ConsoleDlgCommands.cpp) ----
public:
    // Sub-codes of the automation's requests.
    static constexpr int kReqTrayReset = 1313;
    static constexpr int kReqLoopState = 1361;
    static constexpr int kReqAddExperience = 1362;
    static constexpr int kReqAntiIdle = 1363;
    static constexpr int kReqTriggers = 1364;
    static constexpr int kReqSetTarget = 1365;
    static constexpr int kReqFightState = 1367;
    static constexpr int kReqFindInList = 1368;
    static constexpr int kReqTriggerStarted = 1372;
    static constexpr int kReqPrint = 1373;
    static constexpr int kReqPrintToo = 1374;

    // Every command of the client ends here; 0 stops the list running it.
    int ExecuteCommand(const std::string& command, int delayMs);
    // Brackets expanded; fromPattern: a "V@" pattern's test, which moves no target.
    // complete: set false when a bound stopped the expansion with expressions left.
    std::string ExpandVariables(const std::string& text, bool fromPattern = false, bool* complete = nullptr);
    // Enter in the command line.
    void OnOK();
    // What another thread or copy hands over; the results are the messages' results.
    int OnRunCommand(int delayMs, const std::string& text);
    int OnRemoteCommand(int delayMs, const std::string& text);
    int OnSendToServer(const std::string& text);
    int OnRemoteSend(const std::string& text);
    // wparam 1: the own character; else the whole 64-bit id.
    int OnRemoteSelectTarget(int wparam, int64_t id);
    // The login account as text: accounts are compared whole.
    std::string OnQueryAccount() const;
    // argument: a number, or a pointer to a std::string for the text sub-codes.
    intptr_t OnRequest(int subCode, intptr_t argument);
    void ForwardAndSend(const std::string& line);

    // Team-leader control (ConsoleDlgTeam.cpp). Requests of other copies are
    // answered while the window's thread waits for any copy, too.
    bool OpenCopiesEndpoint();
    void CloseCopiesEndpoint();
    IpcAnswer OnCopyRequest(const IpcMessage& message);
    // "!lead" and "!tell": the whole command.
    void LeadCommand(const std::string& command);
    void TellCommand(const std::string& command);
    void ForwardToFollowers(const std::string& line);
    void ForwardAndExecute(const std::string& command);
    // Each live follower runs the text, or sends it as a server line.
    void ForwardEach(const std::string& text, bool asServerLine);
    void TellFollowersTarget(int64_t id);
    int OnFollowerQuickButton(int controlId);
    // The action menu's title and items, when the text and its zero byte fit.
    bool OnActionMenuTextRequest(std::size_t size, std::string& answer) const;
    // lparam of a remote command that carries a private message to show.
    static constexpr int64_t kTellMessage = 1;
    std::shared_ptr<IpcEndpoint> Copies;
    class QSocketNotifier* CopiesNotifier = nullptr;
    std::string CopiesFolder;
    // The followers and the leader-mode switch ("!lead").
    std::shared_ptr<FollowerList> Team;
    // Above 0 while another copy's request is handled: nothing is forwarded
    // then, so two copies leading each other never echo without end.
    std::atomic<int> RemoteDepth{0};
    void SetChannel(const std::string& label, const std::string& verb);
    void OnChannelButton();
    void OnGo();
    void RunCustomMenuItem(int id);
    // 命令帮助 and 静默; false for other ids.
    bool OnCommandMenu(int id);
    // The switches of the menu bar and the 功能 menu; the leader's followers
    // get "$t0"/"$t1" and "$c0"/"$c1".
    void OnModeMenu(int id);
    void OnMenuSilent();
    void OnExitListDoubleClick(int row);
    void OnExitListSelection(int row);
    void OnSideListSelection(int row);
    void OnSideListDoubleClick(int row);
    bool ResolveTarget(const std::string& text, bool pattern);
    bool SelectTargetById(int64_t id);
    void SetTarget(const std::string& name, const std::string& idText);
    // $Name, $ID and $tie of a command prepared as the script's own; the
    // travel item compared as a pattern or exactly.
    std::string PreparePlaceholders(const std::string& text, bool tieAsPattern);
    // 记录 on or off (the menu item, "$r1"/"$r0"); a failure to open shows a
    // message box or prints a line. "!R"'s one line.
    void SwitchSessionLog(bool on, bool boxOnFailure);
    void WriteLogLine(const std::string& text);
    void SetAntiIdleSwitch(bool on);

    // The loaded script's placeholders and named lists: the automation's own,
    // so an edit by a command is what the triggers and workers see.
    ScriptLists& Script();

    // ---- The script menu (ConsoleDlgScript.cpp) ----
    // Answers 打开脚本's file dialog when set (tests): the chosen path as GBK,
    // empty for a cancelled dialog.
    std::function<std::string()> ChooseScriptFile;
    // The script loaded last, as given; empty when it could not be read.
    std::string ScriptPath;
    void OnOpenScript();
    // 编辑脚本: each file of the loaded chain in the user's editor, by its
    // absolute path, so no name is ever read as one of the editor's options.
    void OnEditScript();
    // Starts a program detached, without a shell (tests record the call).
    std::function<void(const std::string& program, const std::vector<std::string>& arguments)> StartProgram;
    // 重载脚本; the leader's followers reload too. True when loaded.
    bool OnReloadScript();
    void OnGetNameId();
    // "!load(path)".
    bool LoadScriptCommand(const std::string& path);

private:
    std::string AskScriptFile();
    bool LoadCurrentScript();
    // Stands in while the engine is not the automation (no script).
    ScriptLists noScript_;
    void BindCommandEntry();
    void RunCommandParts(const std::string& text, char separator);
    // Shared so the window's own file needs neither type whole.
    std::shared_ptr<ConsoleCommandHost> CommandHost_;
    std::shared_ptr<CommandInterpreter> Interpreter_;
};

}  // namespace pellor
