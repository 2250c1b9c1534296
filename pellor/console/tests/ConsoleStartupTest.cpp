/*
 * Runs the console from the choice of a profile to its shutdown, with a test server on the
 * loopback address wherever real traffic matters. Start-up is a chain of timers: the room file,
 * the script, then the pre-commands if a script was loaded, and finally the reconnect timer, which
 * connects. Most tests stop the timers and call OnTimer by hand in that order, so no step depends
 * on real waiting, and replaced clocks do the same for idle time and statistics. The last groups
 * cover the files read at initialisation, what DestroyWindow releases, and the layout of the
 * window.
 */
#include "pellor/console/tests/ConsoleTestSupport.h"
#include "pellor/core/connection/tests/LoopbackListener.h"
#include "pellor/core/connection/ServerSocket.h"
#include "testserver/TestServer.h"
#include "pellor/console/TextClientApp.h"
#include "pellor/core/dispatch/VariablesFile.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>

namespace pellor {

using testserver::TestServer;

namespace {

// The extra lines are added at the end and so belong to [Login]; each has to bring its own line
// feed.
std::string ProfileFor(uint16_t port, const std::string& extra = "")
{
    return "[Login]\nServer=127.0.0.1\nPort=" + std::to_string(port) + "\nID=hero\nPassWord=secret\n" + extra;
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // A fatal failure in SetUp skips the test body, so no test asks for the port of a server
        // that did not start.
        ASSERT_TRUE(server.Start());
    }
    TestServer server;
};

TEST_F(Startup, AProfileOnTheCommandLineConnectsAndLogsIn)
{
    // With the debug switch on, so a debug echo would show the password too.
    ConsoleFixture fx(ProfileFor(server.Port(), "记录=开\n调试=开\n"));
    TextClientApp app;
    app.SetMessageBoxes(&fx.boxes);
    // The path is given on the command line, so asking for a file is a failure in itself; the
    // empty string only satisfies the return type.
    app.SetFileChooser([] {
        ADD_FAILURE() << "no file dialog with a command line";
        return std::string();
    });
    // These are filled inside the runner, the one place where the test gets hold of the dialog,
    // and checked after InitInstance has returned.
    std::string console;
    std::string title;
    std::string localAddress;
    bool debugEcho = false;
    app.SetDialogRunner([&](ConsoleDlg& dialog) {
        dialog.show();
        // The console and the caption are read only after the login line has arrived, when the
        // connecting message must already have been printed.
        EXPECT_TRUE(SpinUntil([&] { return server.FindLine("^login ") >= 0; }));
        console = QtText::ToGbk(dialog.Output->toPlainText());
        title = QtText::ToGbk(dialog.windowTitle());
        localAddress = dialog.Socket->LocalAddress;
        debugEcho = dialog.Engine->DebugEcho;
        dialog.accept();
        return 1;
    });
    // The result is 0 here as well as for a cancelled or invalid profile, so it says nothing about
    // success; the other checks have to.
    EXPECT_EQ(app.InitInstance({fx.profilePath}), 0);

    EXPECT_TRUE(debugEcho);
    const auto received = server.Received();
    ASSERT_FALSE(received.empty());
    // The line carries the client's own address, a version word, the id and the password, and ends
    // in two blanks.
    EXPECT_EQ(received[0].text, "login " + localAddress + " WG2.06 hero secret  ");
    EXPECT_TRUE(Contains(console, "【系统】正在连接服务器 127.0.0.1:" + std::to_string(server.Port()) + " ……\n"));
    EXPECT_EQ(title, "Duskvale客户端 <记>");
    EXPECT_TRUE(fx.boxes.boxes.empty());
    // The password shows nowhere: neither in the console nor in the session log.
    EXPECT_FALSE(Contains(console, "secret"));
    // Joins whatever files the log folder holds, so the test need not know the dated name.
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(fx.folder.File("log")))
        log += TempFolder::Read(entry.path().string());
    EXPECT_TRUE(Contains(log, "打开记录."));
    EXPECT_TRUE(Contains(log, "正在连接服务器"));
    EXPECT_FALSE(Contains(log, "secret"));
}

TEST_F(Startup, ServerTextArrivesWithItsColoursAndLinksAndIsLogged)
{
    // The scenario waits for the login line before it sends, so the text cannot arrive ahead of
    // the login. It is loaded before the dialog opens and connects.
    ASSERT_TRUE(server.LoadScenarioGbk("expect ^login\nsend &C=19&M=$HIY黄字$COM{看看|look}\n"));
    ConsoleFixture fx(ProfileFor(server.Port(), "记录=开\n"));
    TempFolder::Write(fx.folder.File("color.txt"), "HIY 255 255 0\nCOM 0 0 255\nGND 255 255 255\n");
    ConsoleDlg& dlg = fx.Open();
    ASSERT_TRUE(SpinUntil([&] { return Contains(fx.OutputText(), "看看"); }));
    const int yellow = fx.PositionOf("黄字");
    const int link = fx.PositionOf("看看");
    ASSERT_GE(yellow, 0);
    EXPECT_EQ(fx.ColorAt(yellow), 0x00FFFFu);
    EXPECT_EQ(fx.ColorAt(link), 0xFF0000u);
    ASSERT_EQ(dlg.Links.count(link), 1u);
    EXPECT_EQ(dlg.Links.at(link), "look");
    // The matcher gets the line without its colour codes but with the link marks as they were
    // sent.
    EXPECT_EQ(fx.automation->matched.back(), "黄字{看看|look}");
    // Shutting down closes the session log, so the file is complete when it is read.
    dlg.DestroyWindow();
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(fx.folder.File("log")))
        log += TempFolder::Read(entry.path().string());
    EXPECT_TRUE(Contains(log, "\n黄字{看看|look}\n"));
}

TEST_F(Startup, WithoutACommandLineTheFileDialogChoosesTheProfile)
{
    ConsoleFixture fx(ProfileFor(server.Port()));
    // Cancelling gives an empty path. That must end quietly, with neither a dialog nor a message,
    // unlike a path that leads to an invalid file.
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a file chosen" : "the dialog cancelled");
        TextClientApp app;
        app.SetMessageBoxes(&fx.boxes);
        app.SetFileChooser([&] { return chosen ? fx.profilePath : std::string(); });
        int runs = 0;
        app.SetDialogRunner([&](ConsoleDlg& dialog) {
            ++runs;
            EXPECT_EQ(dialog.Profile->Id, "hero");
            return 1;
        });
        EXPECT_EQ(app.InitInstance({}), 0);
        EXPECT_EQ(runs, chosen ? 1 : 0);
    }
    EXPECT_TRUE(fx.boxes.boxes.empty());
}

// A case name and the contents of the profile; a null body leaves the file uncreated.
struct InvalidCase {
    const char* name;
    const char* body; // nullptr: no file at all
};
void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

class InvalidProfiles : public Startup, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidProfiles, EndTheProgramWithAMessage)
{
    ConsoleFixture fx;
    // A file of its own, because the fixture's default profile would not show the error.
    std::string path = fx.folder.File("other.ini");
    if (GetParam().body)
        TempFolder::Write(path, GetParam().body);
    TextClientApp app;
    app.SetMessageBoxes(&fx.boxes);
    bool ran = false;
    // The assignment records that the dialog ran and also serves as the runner's result.
    app.SetDialogRunner([&](ConsoleDlg&) { return ran = true; });
    EXPECT_EQ(app.InitInstance({path}), 0);
    EXPECT_FALSE(ran);
    ASSERT_EQ(fx.boxes.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes.boxes[0].text, "无效的登录文件!");
    EXPECT_EQ(fx.boxes.boxes[0].caption, "Duskvale客户端");
}

// Either a server or an id alone is not enough, and both count only under [Login]. The names
// become parts of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, InvalidProfiles,
                         ::testing::Values(InvalidCase{"NoFile", nullptr},
                                           InvalidCase{"NoServer", "[Login]\nPort=1\nID=hero\n"},
                                           InvalidCase{"NoId", "[Login]\nServer=127.0.0.1\n"},
                                           InvalidCase{"OtherSection", "[Other]\nServer=a\nID=b\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextClientApp, TheCommandLineIsOnePathWithItsBlanks)
{
    // A path with a blank reaches the program as two arguments, which are joined again with a
    // single blank.
    EXPECT_EQ(TextClientApp::ProfilePathFrom({"/tmp/my", "profile.ini"}), "/tmp/my profile.ini");
    EXPECT_EQ(TextClientApp::ProfilePathFrom({}), "");
    // The argument holds the UTF-8 bytes of 登录 and the result is the GBK path, the encoding the
    // console uses inside.
    EXPECT_EQ(TextClientApp::ProfilePathFrom({"/tmp/\xe7\x99\xbb\xe5\xbd\x95.ini"}), "/tmp/登录.ini");
}

TEST_F(Startup, ALostConnectionReconnectsWhenTheTimerComes)
{
    ConsoleFixture fx(ProfileFor(server.Port()));
    ConsoleDlg& dlg = fx.Open();
    ASSERT_TRUE(SpinUntil([&] { return server.FindLine("^login ") >= 0; }));
    EXPECT_FALSE(dlg.Timers().IsActive(ConsoleDlg::kTimerReconnect));
    server.CloseConnections();
    // The message is the last sign of the lost connection, so the socket and the timer are looked
    // at only after it has appeared.
    ASSERT_TRUE(SpinUntil([&] { return Contains(fx.OutputText(), "十五秒后重新连接"); }));
    EXPECT_TRUE(Contains(fx.OutputText(), "【系统】失去与服务器的连接。\n【系统】十五秒后重新连接。\n"));
    EXPECT_TRUE(dlg.Socket->Closed);
    EXPECT_EQ(dlg.Timers().Interval(ConsoleDlg::kTimerReconnect), 15000);
    // The timer's turn, without waiting fifteen seconds for it.
    dlg.OnTimer(ConsoleDlg::kTimerReconnect);
    // The timer stops itself on its turn; a repeating one would start another connection every
    // fifteen seconds.
    EXPECT_FALSE(dlg.Timers().IsActive(ConsoleDlg::kTimerReconnect));
    ASSERT_TRUE(server.WaitForConnections(2));
    // A login arriving on connection 2 shows that the new socket logged in, not just that it
    // connected.
    auto second = server.WaitForLine("^login ", TestServer::Millis(3000), 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->connection, 2);
}

TEST_F(Startup, TheReconnectMenuConnectsAtOnce)
{
    ConsoleFixture fx(ProfileFor(server.Port()));
    ConsoleDlg& dlg = fx.Open();
    // With the chain stopped, a login line can only come from the menu command.
    dlg.Timers().KillAll();
    dlg.StartReconnectTimer(15000);
    dlg.OnMenuCommand(ConsoleDlg::kMenuReconnect);
    // The pending reconnect has to be cancelled, or it would connect a second time after the menu
    // already had.
    EXPECT_FALSE(dlg.Timers().IsActive(ConsoleDlg::kTimerReconnect));
    EXPECT_TRUE(server.WaitForLine("^login "));
}

// Shuts the socket for sending as soon as it is connected, so the login
// line cannot go out.
class NoSendDialog : public ConsoleDlg {
public:
    // Closes the sending half before the base class starts to watch the socket. The connection
    // itself stays up, so it is the login that fails, not the connect.
    void WatchSocket(int fd) override
    {
        ::shutdown(fd, SHUT_WR);
        ConsoleDlg::WatchSocket(fd);
    }
};

TEST_F(Startup, ALoginLineThatCannotBeSentClosesAndRetries)
{
    ConsoleFixture fx(ProfileFor(server.Port()));
    ConsoleDlg& dlg = fx.Open<NoSendDialog>();
    dlg.Timers().KillAll();
    // The return value is an error code here, while a successful call gives another non-zero
    // value, so testing for non-zero alone would not notice this failure.
    EXPECT_EQ(dlg.ConnectAndLogin(), ServerSocket::kErrShutdown);
    ASSERT_EQ(fx.boxes.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes.boxes[0].text, ServerSocket::ErrorText(ServerSocket::kErrShutdown));
    EXPECT_EQ(fx.boxes.boxes[0].caption, "Duskvale客户端");
    EXPECT_TRUE(dlg.Socket->Closed);
    // A failed login takes the same way as a lost connection: the socket is closed and a new try
    // is set for fifteen seconds later.
    EXPECT_TRUE(Contains(fx.OutputText(), "【系统】失去与服务器的连接。\n【系统】十五秒后重新连接。\n"));
    EXPECT_EQ(dlg.Timers().Interval(ConsoleDlg::kTimerReconnect), 15000);
}

TEST(ConnectErrors, NameTheirWinSockTexts)
{
    EXPECT_EQ(ServerSocket::ErrorText(ServerSocket::ErrorFromErrno(ECONNRESET)),
              "The virtual circuit was reset by the remote side. ");
    // A broken pipe counts as a socket that was shut down, so both give the same text.
    EXPECT_EQ(ServerSocket::ErrorText(ServerSocket::ErrorFromErrno(EPIPE)),
              ServerSocket::ErrorText(ServerSocket::kErrShutdown));
    EXPECT_EQ(ServerSocket::ErrorText(ServerSocket::kErrTimedOut), "网络连接错误");
}

// ---- the start-up chain and the timers ----

class Chain : public ::testing::Test {
protected:
    // Builds the fixture inside the test, because every test needs different profile lines. The
    // tests step through the chain and do not let it go on to connect, so nothing has to listen on
    // port 1.
    void Start(const std::string& extra)
    {
        fx = std::make_unique<ConsoleFixture>("[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n" + extra);
        fx->Open();
        // The chain is stepped by hand below.
        fx->dialog->Timers().Kill(ConsoleDlg::kTimerRoomFile);
    }
    std::string Title() const { return QtText::ToGbk(fx->dialog->windowTitle()); }
    std::unique_ptr<ConsoleFixture> fx;
};

TEST_F(Chain, WithoutAScriptTheSwitchesStillComeBeforeTheConnect)
{
    Start("触发=开\n循环=开\n计算=开\n防掉=开\n清屏=开\n防卡=开\n静默=开\n");
    ConsoleDlg& dlg = *fx->dialog;
    // The room file step comes first even though the profile names none; it starts the script
    // timer.
    dlg.OnTimer(ConsoleDlg::kTimerRoomFile);
    EXPECT_TRUE(dlg.Timers().IsActive(ConsoleDlg::kTimerScript));
    dlg.OnTimer(ConsoleDlg::kTimerScript);
    // The script step stops its own timer. Without a script there are no pre-commands to wait for,
    // so it sets the reconnect timer to 500 ms directly.
    EXPECT_FALSE(dlg.Timers().IsActive(ConsoleDlg::kTimerScript));
    EXPECT_FALSE(dlg.Timers().IsActive(ConsoleDlg::kTimerPreCommands));
    EXPECT_EQ(dlg.Timers().Interval(ConsoleDlg::kTimerReconnect), 500);
    EXPECT_EQ(dlg.Timers().Interval(ConsoleDlg::kTimerAntiIdle), 60000);
    EXPECT_EQ(dlg.Timers().Interval(ConsoleDlg::kTimerStats), 2900);
    // Seven switches give only six marks in the caption, so the loop below asks for the check mark
    // of each one separately.
    EXPECT_EQ(Title(), "Duskvale客户端 <触> <循> <算> <清> <静> <OL>");
    for (int id : {ConsoleDlg::kMenuTriggers, ConsoleDlg::kMenuLoop, ConsoleDlg::kMenuExpStats,
                   ConsoleDlg::kMenuAntiIdle, ConsoleDlg::kMenuAutoClear, ConsoleDlg::kMenuAntiStall,
                   ConsoleDlg::kMenuSilent})
        EXPECT_TRUE(dlg.IsMenuItemChecked(id)) << id;
    // Switches from the profile have to reach the socket and the side list too, not only the menu
    // and the caption.
    EXPECT_TRUE(dlg.Socket->StallCheckOn);
    EXPECT_TRUE(dlg.SideList.Frozen);
    EXPECT_FALSE(Contains(QtText::ToGbk(dlg.Output->toPlainText()), "脚本"));
}

TEST_F(Chain, AScriptThatCannotBeReadIsDroppedAndStartUpGoesOn)
{
    Start("脚本=missing.ini\n寻路=rooms.txt\n");
    ConsoleDlg& dlg = *fx->dialog;
    dlg.OnTimer(ConsoleDlg::kTimerRoomFile);
    dlg.OnTimer(ConsoleDlg::kTimerScript);
    // A room file that cannot be read does not stop the chain: the script is still tried, and then
    // the connection.
    EXPECT_EQ(fx->OutputText(), "【系统】读取路径文件...\n【系统】路径文件读取失败。\n"
                                "【系统】读取脚本missing.ini。\n【系统】脚本文件不存在或不能读取。\n");
    // The failed script is forgotten in the profile and in the variable _脚本, so neither names a
    // script that is not loaded.
    EXPECT_TRUE(dlg.Profile->ScriptPath.empty());
    EXPECT_EQ(dlg.Variables.at("_脚本"), "");
    EXPECT_FALSE(dlg.Timers().IsActive(ConsoleDlg::kTimerPreCommands));
    EXPECT_EQ(dlg.Timers().Interval(ConsoleDlg::kTimerReconnect), 500);
    EXPECT_EQ(Title(), "Duskvale客户端");
}

TEST_F(Chain, StatisticsCountTheSecondsAndTheRate)
{
    std::time_t wall = 1700000000;
    fx = std::make_unique<ConsoleFixture>("[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n计算=开\n");
    fx->Open();
    ConsoleDlg& dlg = *fx->dialog;
    dlg.Timers().KillAll();
    // Only the wall clock is replaced, and it is done before the script step, where the counting
    // starts.
    dlg.SetClocks({{}, [&] { return wall; }});
    dlg.OnTimer(ConsoleDlg::kTimerScript);
    // The script step starts timers of its own, which are stopped again so that the statistics run
    // only when called.
    dlg.Timers().KillAll();
    EXPECT_EQ(dlg.ExperienceText, "0");
    dlg.CommandEdit->setText("typing");
    dlg.OnTimer(ConsoleDlg::kTimerStats);
    // No time has passed yet; the rate has to read 0.00 instead of dividing by zero seconds.
    EXPECT_EQ(dlg.RateText, "0.00");
    EXPECT_EQ(dlg.TimeEdit->text(), "0");
    // The statistics refresh several fields of the window but must leave alone what the user is
    // typing.
    EXPECT_EQ(dlg.CommandEdit->text(), "typing");
    wall += 29;
    // 58 points gained in 29 seconds give a rate of 2.00.
    dlg.ExperienceGained = 58;
    dlg.OnTimer(ConsoleDlg::kTimerStats);
    EXPECT_EQ(dlg.RateText, "2.00");
    EXPECT_EQ(dlg.TimeEdit->text(), "29");
    EXPECT_EQ(dlg.Variables.at("_时间").size(), 6u);
    std::tm local{};
    localtime_r(&wall, &local);
    // tm_wday counts Sunday as 0, while the variable _星期 counts it as 7.
    EXPECT_EQ(dlg.Variables.at("_星期"), std::to_string(local.tm_wday == 0 ? 7 : local.tm_wday));
}

TEST_F(Startup, TheIdleCheckSpeaksAfterAMinuteWithoutCommands)
{
    // Stands in for the performance counter, so a minute passes by adding to it.
    int64_t counter = 1;
    ConsoleFixture fx(ProfileFor(server.Port(), "触发=开\n防卡=开\n"));
    ConsoleDlg& dlg = fx.Open();
    dlg.Timers().KillAll();
    dlg.SetClocks({[&] { return counter; }, {}});
    // The script step puts the profile's switches into effect; its timers are stopped again before
    // the connection is made by hand.
    dlg.OnTimer(ConsoleDlg::kTimerScript);
    dlg.Timers().KillAll();
    ASSERT_NE(dlg.ConnectAndLogin(), 0);
    // The login left its own stamp behind, so the idle time is made to start at a known count.
    dlg.Socket->SendStamp = counter;
    const std::string idle = "检测到角色长时间没有动作。";
    // After 59 seconds nothing may be said; two more make 61, past the minute.
    counter += int64_t(59) * ServerSocket::kCounterFrequency;
    dlg.OnTimer(ConsoleDlg::kTimerStats);
    EXPECT_FALSE(Contains(fx.OutputText(), idle));
    counter += int64_t(2) * ServerSocket::kCounterFrequency;
    dlg.OnTimer(ConsoleDlg::kTimerStats);
    EXPECT_TRUE(Contains(fx.OutputText(), idle));
    // The message also goes to the matcher, so a script can react to the idle character.
    EXPECT_EQ(fx.automation->matched.back(), idle);
    // The stamp is moved up to now, so the message does not come again at the very next check.
    EXPECT_EQ(dlg.Socket->SendStamp.load(), counter);
}

TEST_F(Chain, ALoadedScriptRunsItsPreCommandsAfterItsDelay)
{
    Start("脚本=fight.ini\n");
    ConsoleDlg& dlg = *fx->dialog;
    RecordingAutomation& automation = *fx->automation;
    // The recording engine reads no file; this flag makes it report a loaded script.
    automation.scriptLoads = true;
    automation.preCmdDelay = 1234;
    dlg.Variables["n"] = "7";
    // The middle entry has no command to send: with n set to 7 it expands to "hp7:700" and sets
    // that variable. The other two print their text in order.
    automation.preCommands = {"!Text look", "hp[n]:[n]00", "!Text score"};
    dlg.OnTimer(ConsoleDlg::kTimerRoomFile);
    dlg.OnTimer(ConsoleDlg::kTimerScript);
    // Before the first login the script gets no name and id.
    EXPECT_EQ(automation.scriptLoaded, (std::vector<std::string>{"fight.ini", "", ""}));
    EXPECT_EQ(dlg.Variables.at("_脚本"), "fight.ini");
    EXPECT_EQ(automation.CurrentSet, ConsoleAutomation::kNoSet);
    EXPECT_TRUE(Contains(fx->OutputText(), "【系统】读取脚本fight.ini。\n【系统】脚本读取完毕。耗时"));
    // A loaded script starts the pre-command timer with the delay the engine gives.
    EXPECT_EQ(dlg.Timers().Interval(ConsoleDlg::kTimerPreCommands), 1234);
    dlg.OnTimer(ConsoleDlg::kTimerPreCommands);
    EXPECT_FALSE(dlg.Timers().IsActive(ConsoleDlg::kTimerPreCommands));
    EXPECT_TRUE(Contains(fx->OutputText(), "look\nscore\n"));
    EXPECT_EQ(dlg.Variables.at("hp7"), "700");
}

// A pre-command whose expansion a bound stopped sets and runs nothing, and
// says so as the command line would.
TEST_F(Chain, APreCommandWhoseExpansionABoundStoppedDoesNothing)
{
    Start("脚本=fight.ini\n");
    ConsoleDlg& dlg = *fx->dialog;
    RecordingAutomation& automation = *fx->automation;
    automation.scriptLoads = true;
    // The value holds its own reference, so the expansion never comes to an end and has to be
    // stopped by a bound.
    dlg.Variables["f()"] = "[f()]";
    // The endless reference stands in a variable's name, in its value and in a command. The last
    // entry shows that the list goes on after each refusal.
    automation.preCommands = {"hp[f()]:1", "mp:[f()]", "!Text [f()]", "!Text after"};
    dlg.OnTimer(ConsoleDlg::kTimerRoomFile);
    dlg.OnTimer(ConsoleDlg::kTimerScript);
    dlg.OnTimer(ConsoleDlg::kTimerPreCommands);
    const std::string refused = "【系统】变量展开超出限度，命令未执行：";
    EXPECT_TRUE(Contains(fx->OutputText(), refused + "hp[f()]:1\n" + refused + "mp:[f()]\n" + refused +
                                               "!Text [f()]\nafter\n"))
        << fx->OutputText();
    EXPECT_EQ(dlg.Variables.count("mp"), 0u);
    // A name expanded only part of the way could have any ending, so every variable that begins
    // with hp is ruled out.
    for (const auto& [name, value] : dlg.Variables)
        EXPECT_NE(name.rfind("hp", 0), 0u) << name;
}

TEST_F(Chain, AWindowClosedBeforeThePreCommandsLeavesNoTimerBehind)
{
    Start("脚本=fight.ini\n");
    ConsoleDlg& dlg = *fx->dialog;
    fx->automation->scriptLoads = true;
    fx->automation->preCmdDelay = 1234;
    dlg.OnTimer(ConsoleDlg::kTimerRoomFile);
    dlg.OnTimer(ConsoleDlg::kTimerScript);
    // Makes sure a timer is running, or the checks after the shutdown would prove nothing.
    ASSERT_TRUE(dlg.Timers().IsActive(ConsoleDlg::kTimerPreCommands));
    // The window object outlives its shutdown; a timer left running would
    // reach the engine that shutdown released.
    dlg.DestroyWindow();
    for (int id : {ConsoleDlg::kTimerPreCommands, ConsoleDlg::kTimerReconnect, ConsoleDlg::kTimerStats})
        EXPECT_FALSE(dlg.Timers().IsActive(id)) << id;
}

// A peer that keeps the raw bytes a client sends: TAB and LF are never
// scrambled, so they show where one sent line ends.
class RawPeer {
public:
    RawPeer()
    {
        // The listener picks the port and reports it through the pointer, so the profile can only
        // be written once the peer exists.
        listener_ = ListenLoopback(&port_);
    }
    ~RawPeer()
    {
        // There is a connection to close only if ReadLines has accepted one.
        if (fd_ >= 0)
            ::close(fd_);
        ::close(listener_);
    }
    uint16_t Port() const { return port_; }
    // Reads until the bytes hold count line feeds or the limit passes.
    std::string ReadLines(int count, int limitMs = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        // The bytes are kept from one call to the next, so count means all line feeds since the
        // connection began, not new ones.
        while (std::count(bytes_.begin(), bytes_.end(), '\n') < count && std::chrono::steady_clock::now() < end) {
            // Waits on the listener until a client has come and on its connection afterwards. The
            // 20 ms slices let the time limit be checked again even when nothing arrives.
            pollfd p{fd_ >= 0 ? fd_ : listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            if (fd_ < 0) {
                fd_ = ::accept(listener_, nullptr, nullptr);
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero means that the client closed and a negative value is an error; either way the
            // bytes read so far are returned.
            if (n <= 0)
                break;
            bytes_.append(buffer, std::size_t(n));
        }
        return bytes_;
    }

private:
    int listener_ = -1;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::string bytes_;
};

TEST(SkillDetails, AreAskedForInBatchesUnder450Bytes)
{
    RawPeer peer;
    ConsoleFixture fx(ProfileFor(peer.Port()));
    ConsoleDlg& dlg = fx.Open();
    dlg.Timers().KillAll();
    ASSERT_NE(dlg.ConnectAndLogin(), 0);
    // The login line ends with its own LF before the TAB and LF of every line.
    const std::size_t loginEnd = peer.ReadLines(2).size();
    auto skill = [](const std::string& id, const std::string& name) {
        SkillRecord s;
        s.SkillId = id;
        s.SkillName = name;
        return s;
    };
    // Ids of 120 bytes: each request is 139 bytes with its TAB.
    const std::string id(119, '7');
    // Only four of the six have to be asked for: "known" has a name already, and "master" gets its
    // name from MasterSkills.
    dlg.Player.Skills = {skill(id + "a", ""), skill("known", "拳法"), skill(id + "b", ""), skill(id + "c", ""),
                         skill("master", ""), skill(id + "d", "")};
    dlg.MasterSkills["master"] = skill("master", "剑法");
    dlg.MasterSkills["master"].Text = "&C=16&S=master";
    // The anti-idle timer also sends the requests for skills that still have no name.
    dlg.OnTimer(ConsoleDlg::kTimerAntiIdle);
    EXPECT_EQ(dlg.Player.Skills[4].SkillName, "剑法");

    // The anti-idle word goes out first, as the server verb "0 tune 0 ad"
    // (scrambled, with TAB and LF).
    std::string sent = peer.ReadLines(5).substr(loginEnd);
    // The words are scrambled, so only the place of the first line feed is compared, which gives
    // the length of the line.
    ASSERT_EQ(sent.find('\n'), std::string("0 tune 0 ad\t").size());
    sent.erase(0, sent.find('\n') + 1);
    std::vector<std::size_t> lines;
    // Each length includes the line feed, so a batch of three comes to 3 * 139 + 2 = 419 bytes.
    for (std::size_t start = 0, lf; (lf = sent.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(lf + 1 - start);
    // Three requests of 139 bytes make 417; with the fourth the batch would
    // reach 450, so it starts the second line. Each line ends in TAB and LF.
    EXPECT_EQ(lines, (std::vector<std::size_t>{3 * 139 + 2, 139 + 2}));
    // The total is 4 * 139 + 4 = 560 bytes, so nothing was sent besides the two batches.
    EXPECT_EQ(sent.size(), 4u * 139 + 4);
}

// ---- the files read at initialisation and the shutdown ----

TEST(ConsoleFiles, MenuTextGivesCommandsAndLabels)
{
    ConsoleFixture fx;
    // Covers blanks and a carriage return at the end of a line, a line without a label, an empty
    // line, and a second colon.
    TempFolder::Write(fx.folder.File("menu.txt"), TextCodec::Utf8ToGbk("look:\xe7\x9c\x8b\xe7\x9c\x8b \t\r\nscore\n\nget:all:x\n"));
    ConsoleDlg& dlg = fx.Open();
    dlg.Timers().KillAll();
    // Only the first colon divides, so "get:all:x" gives "get" with the label "all:x". The empty
    // line keeps its place in both lists, so a command and its label stay at the same index.
    EXPECT_EQ(dlg.CustomMenuCommands, (std::vector<std::string>{"look", "score", "", "get"}));
    std::vector<std::string> labels;
    for (QAction* action : dlg.CustomMenu->actions())
        labels.push_back(QtText::ToGbk(action->text()));
    EXPECT_EQ(labels, (std::vector<std::string>{"看看", "score", "", "all:x"}));
}

TEST(ConsoleFiles, WithoutColorTextTheConsoleIsBlackOnWhite)
{
    ConsoleFixture fx;
    ConsoleDlg& dlg = fx.Open();
    dlg.Timers().KillAll();
    // With no table there are just two built-in entries, black text and a white background.
    EXPECT_EQ(dlg.Colors.size(), 2u);
    EXPECT_EQ(dlg.Colors.at("COM"), 0u);
    EXPECT_EQ(dlg.Colors.at("GND"), 0xFFFFFFu);
    EXPECT_EQ(dlg.Output->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST(ConsoleFiles, TheVariablesFileIsReadAndWrittenOnlyWhenAskedFor)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "保存变量 on" : "保存变量 off");
        ConsoleFixture fx(std::string("[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n") + (save ? "保存变量=开\n" : ""));
        // The file name is built from "vars" and the id of the profile.
        const std::string file = fx.folder.File("varshero.txt");
        // A file of an earlier run.
        ASSERT_TRUE(VariablesFile::Save({{"hp", "100"}}, file, nullptr));
        ConsoleDlg& dlg = fx.Open();
        dlg.Timers().KillAll();
        // With the switch off, even an existing file must not be read.
        EXPECT_EQ(dlg.Variables.count("hp"), save ? 1u : 0u);
        dlg.Variables["mp"] = "7";
        dlg.DestroyWindow();
        // Written at shutdown only with the switch on; otherwise the older file stays as it was,
        // without mp.
        EXPECT_EQ(TempFolder::Read(file).find("mp") != std::string::npos, save);
        // Shutdown releases the socket and the engine although the window object lives on, so code
        // running later has to expect null here.
        EXPECT_EQ(dlg.Socket, nullptr);
        EXPECT_EQ(dlg.Engine, nullptr);
    }
}

TEST(ConsoleFiles, ShutdownClosesTheLogWithoutAStamp)
{
    ConsoleFixture fx("[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n记录=开\n");
    ConsoleDlg& dlg = fx.Open();
    dlg.Timers().KillAll();
    ASSERT_NE(dlg.SessionLog, nullptr);
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.SessionLog, nullptr);
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(fx.folder.File("log")))
        log += TempFolder::Read(entry.path().string());
    EXPECT_TRUE(Contains(log, "打开记录."));
    // Only switching the recording off by menu writes the closing stamp; a shutdown just closes
    // the file.
    EXPECT_FALSE(Contains(log, "关闭记录."));
}

// ---- the window itself ----

TEST(ConsoleWindow, ResizingMovesTheControlsByTheDifference)
{
    ConsoleFixture fx;
    ConsoleDlg& dlg = fx.Open();
    dlg.Timers().KillAll();
    dlg.show();
    // The positions serve as the baseline, so they are read only after the first layout has
    // settled at its full size.
    ASSERT_TRUE(SpinUntil([&] { return dlg.width() == 801 && dlg.height() == 601; }));
    const QRect output = dlg.Output->geometry();
    const QRect side = dlg.SideListView->geometry();
    const QRect exits = dlg.ExitListView->geometry();
    const QRect command = dlg.CommandEdit->geometry();
    const QRect target = dlg.TargetButton->geometry();
    const QRect quick = dlg.QuickButtons[5]->geometry();

    dlg.resize(901, 651);
    ASSERT_TRUE(SpinUntil([&] { return dlg.width() == 901 && dlg.height() == 651; }));
    // The window grows by 100 by 50. The output takes up both, the side list moves right and grows
    // taller, the exits move both ways, and the command line moves down and grows wider.
    EXPECT_EQ(dlg.Output->geometry(), output.adjusted(0, 0, 100, 50));
    EXPECT_EQ(dlg.SideListView->geometry(), side.translated(100, 0).adjusted(0, 0, 0, 50));
    EXPECT_EQ(dlg.ExitListView->geometry(), exits.translated(100, 50));
    EXPECT_EQ(dlg.CommandEdit->geometry(), command.translated(0, 50).adjusted(0, 0, 100, 0));
    EXPECT_EQ(dlg.TargetButton->geometry(), target.translated(0, 50));
    EXPECT_EQ(dlg.QuickButtons[5]->geometry(), quick.translated(100, 0));
    // The quick buttons sit in three rows of four.
    EXPECT_EQ(dlg.QuickButtons[5]->x() - dlg.QuickButtons[4]->x(), 33);
    // Button 4 stands right below button 0, which gives four to a row, and the rows are 20 pixels
    // apart.
    EXPECT_EQ(dlg.QuickButtons[4]->y() - dlg.QuickButtons[0]->y(), 20);
    EXPECT_EQ(dlg.minimumSize(), QSize(350, 430));
}

TEST(ConsoleWindow, EscapeLeavesTheWindowOpen)
{
    ConsoleFixture fx;
    ConsoleDlg& dlg = fx.Open();
    dlg.Timers().KillAll();
    dlg.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // A plain QDialog would close on this key, so the dialog has to swallow it and keep its
    // connection.
    QApplication::sendEvent(&dlg, &escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.Socket, nullptr);
    dlg.OnMenuCommand(ConsoleDlg::kMenuExit);
    // The menu command is the counterpart: it closes the window as accepted and goes through the
    // shutdown, which releases the socket.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Socket, nullptr);
}

} // namespace

}  // namespace pellor
