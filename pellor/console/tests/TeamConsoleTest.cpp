// Three running copies in one process, each logged in to a stand-in server
// of its own: the leader drives its two followers over the copies' sockets.
#include "pellor/console/tests/ConsoleTestSupport.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/IpcFolder.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <ctime>
#include <memory>

#include <sys/stat.h>

namespace pellor {
using namespace ::platform;

using testserver::TestServer;

namespace {

// One copy of the console with the server it is logged in to. fx is declared after server, so the
// console is destroyed first, while its server still exists.
struct Copy {
    std::string account;
    int64_t id;
    TestServer server;
    std::unique_ptr<ConsoleFixture> fx;

    // Valid only after fx has been created and its window opened.
    ConsoleDlg& Dlg() { return *fx->dialog; }
    void Type(const std::string& line)
    {
        Dlg().CommandEdit->setText(QtText::FromGbk(line));
        emit Dlg().CommandEdit->returnPressed();
    }
    // The lines after the login, without the locate lines the scene sends itself.
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> lines;
        // rfind with position 0 can match only at the start, so the first test drops lines that
        // begin with "login ". The locate lines begin with the id of the copy, so " loc 0 " is
        // looked for anywhere in the line.
        for (const TestServer::ReceivedLine& line : server.Received())
            if (line.text.rfind("login ", 0) != 0 && !Contains(line.text, " loc 0 "))
                lines.push_back(line.text);
        return lines;
    }
};

// Opens the three copies in a fixed order, which Leader, Fa and Fb rely on by index. All of them
// meet in one temporary folder. root is declared before copies, so the folder outlives the
// consoles that use it.
class TeamConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // Must come before the first Open, because a copy joins the others while it starts.
        IpcFolder::OverrideRoot(root.Path());
        // The id of fa is 2^33 + 1 and does not fit in 32 bits: cut short it would become 1, and
        // the checks on ids and targets below would fail.
        const std::vector<std::pair<std::string, int64_t>> accounts = {
            {"lead", 100}, {"fa", 8589934593}, {"fb", 202}};
        for (const auto& [account, id] : accounts) {
            auto copy = std::make_unique<Copy>();
            copy->account = account;
            copy->id = id;
            ASSERT_TRUE(copy->server.Start());
            std::string error;
            const std::string ids = std::to_string(id);
            // The server waits for the login line and then plays the same small scene to each
            // copy: a room with an exit to the north, an object with id 42 and the copy's own
            // character under its own id. The closing line "完" marks the end of the scene.
            ASSERT_TRUE(copy->server.LoadScenarioGbk("expect ^login\n"
                                                     "send &C=18&M=测试服&R=61&V=1.0&U=" + ids + "\n"
                                                     "send &C=15&o=" + account + "&p=侠客" + account + "&b=30\n"
                                                     "send &C=10&N=广场&R=100&I=gc\n"
                                                     "send &C=24&R=0\n"
                                                     "send &C=24&R=1&D=north\n"
                                                     "send &C=11&E=100&T=42\n"
                                                     "send &C=17&O=42&N=店小二&I=xiao er\n"
                                                     "send &C=11&E=100&T=" + ids + "\n"
                                                     "send &C=17&O=" + ids + "&N=侠客" + account + "&I=" + account + "\n"
                                                     "send &C=19&M=完\n",
                                                     &error))
                << error;
            copy->fx = std::make_unique<ConsoleFixture>("[Login]\nServer=127.0.0.1\nPort=" +
                                                        std::to_string(copy->server.Port()) + "\nID=" + account +
                                                        "\nPassWord=secret\n");
            ConsoleDlg& dlg = copy->fx->Open();
            // No timer may act on its own during a test, for example by sending a line that the
            // exact comparisons of Sent would then find.
            dlg.Timers().KillAll();
            ASSERT_NE(dlg.ConnectAndLogin(), 0);
            ConsoleFixture* fx = copy->fx.get();
            // "完" is the last line of the scene, so once it is printed the records before it have
            // been handled and the targets and exits are there.
            ASSERT_TRUE(SpinUntil([fx] { return Contains(fx->OutputText(), "完\n"); }));
            ASSERT_TRUE(dlg.Copies) << fx->OutputText();
            // Only a copy that is fully set up is added. A failed ASSERT above leaves SetUp early,
            // and TearDown, which still runs, then finds just the finished ones.
            copies.push_back(std::move(copy));
        }
    }
    void TearDown() override
    {
        // The windows go while the folder is still in force. Looping over the list, not calling
        // Leader, Fa and Fb, also works when SetUp stopped halfway.
        for (auto& copy : copies)
            copy->Dlg().DestroyWindow();
        IpcFolder::OverrideRoot("");
    }
    Copy& Leader() { return *copies[0]; }
    Copy& Fa() { return *copies[1]; }
    Copy& Fb() { return *copies[2]; }

    TempFolder root;
    std::vector<std::unique_ptr<Copy>> copies;
};

TEST_F(TeamConsole, TheLeaderDrivesTwoFollowers)
{
    // No copy is logged in as "nobody"; the name is left out of the reply and does not stop the
    // other two from being led.
    Leader().Type("!lead fa,nobody,fb");
    EXPECT_TRUE(Contains(Leader().fx->OutputText(), "领队模式：fa,fb\n"));

    Leader().Type("/say 一;/say 二");
    const std::string fa = std::to_string(Fa().id), fb = std::to_string(Fb().id);
    // The lines cross a socket, so the test waits for the second one. The first was sent before it
    // on the same connection and must be there by then.
    ASSERT_TRUE(Fa().server.WaitForLine(" 二$").has_value());
    ASSERT_TRUE(Fb().server.WaitForLine(" 二$").has_value());
    // Comparing the whole list shows three things at once: both parts arrived, in order, and each
    // follower put its own id in front instead of the leader's 100.
    EXPECT_EQ(Fa().Sent(), (std::vector<std::string>{fa + " say 0 一", fa + " say 0 二"}));
    EXPECT_EQ(Fb().Sent(), (std::vector<std::string>{fb + " say 0 一", fb + " say 0 二"}));
    ASSERT_TRUE(Leader().server.WaitForLine("^100 say 0 二$").has_value());

    // A line with "!lead" stays with the leader.
    Leader().Type("!Text 只在这里!lead");
    EXPECT_FALSE(Contains(Fa().fx->OutputText(), "只在这里"));

    // Targets: an object by its id, then the own character of each copy.
    Leader().Dlg().SelectTargetById(42);
    EXPECT_EQ(Fa().Dlg().TargetId, 42);
    EXPECT_EQ(Fb().Dlg().TargetId, 42);
    // 100 is the leader's own character. A follower must not take it over as a number but select
    // itself: 8589934593 for fa and 202 for fb.
    Leader().Dlg().SelectTargetById(100);
    EXPECT_EQ(Fa().Dlg().TargetId, Fa().id);
    EXPECT_EQ(Fb().Dlg().TargetId, Fb().id);
    EXPECT_EQ(QtText::ToGbk(Fa().Dlg().TargetButton->text()), "侠客fa");

    // The fourth quick button is pressed in every follower.
    int faClicks = 0, fbClicks = 0;
    // Counting the clicked signal shows that the button itself was pressed in the follower, once
    // for each press in the leader.
    QObject::connect(Fa().Dlg().QuickButtons[3], &QPushButton::clicked, [&] { ++faClicks; });
    QObject::connect(Fb().Dlg().QuickButtons[3], &QPushButton::clicked, [&] { ++fbClicks; });
    Leader().Dlg().QuickButtons[3]->click();
    EXPECT_EQ(faClicks, 1);
    EXPECT_EQ(fbClicks, 1);

    // Server lines the action menu or a channel sends reach the followers with their ids.
    Leader().Dlg().ForwardAndSend("look");
    ASSERT_TRUE(Fa().server.WaitForLine("^" + fa + " look$").has_value());
    ASSERT_TRUE(Fb().server.WaitForLine("^" + fb + " look$").has_value());

    // A closed follower is skipped.
    Fb().Dlg().DestroyWindow();
    // Targets have been chosen since the first "/say", so the patterns from here on accept any
    // number after "say", not just 0.
    Leader().Type("/say 三");
    EXPECT_TRUE(Fa().server.WaitForLine("^" + fa + " say \\d+ 三$").has_value());

    Leader().Type("!lead none");
    EXPECT_TRUE(Contains(Leader().fx->OutputText(), "领队模式：关\n"));
    Leader().Type("/say 四");
    // Waiting for the leader's own line first makes sure the command has run before its absence at
    // the follower is checked.
    ASSERT_TRUE(Leader().server.WaitForLine(" say \\d+ 四$").has_value());
    // The line must not come, so this wait runs its full 100 ms.
    EXPECT_FALSE(Fa().server.WaitForLine(" 四$", std::chrono::milliseconds(100)).has_value());
}

TEST_F(TeamConsole, TheLeadersSwitchesReachTheFollowers)
{
    Leader().Type("!lead fa,fb");
    // The same menu command switches on and, the second time, off. The followers are checked after
    // both, so a switch that only ever turned them on would be noticed.
    Leader().Dlg().OnMenuCommand(ConsoleDlg::kMenuTriggers);
    EXPECT_TRUE(Leader().Dlg().Engine->TriggersEnabled);
    EXPECT_TRUE(Fa().Dlg().Engine->TriggersEnabled);
    EXPECT_TRUE(Fb().Dlg().IsMenuItemChecked(ConsoleDlg::kMenuTriggers));
    Leader().Dlg().OnMenuCommand(ConsoleDlg::kMenuTriggers);
    EXPECT_FALSE(Fa().Dlg().Engine->TriggersEnabled);
    EXPECT_FALSE(Fb().Dlg().Engine->TriggersEnabled);

    // 队长模式 and 热键 change only this copy's caption marks.
    Leader().Dlg().OnMenuCommand(ConsoleDlg::kMenuLeaderMode);
    Leader().Dlg().OnMenuCommand(ConsoleDlg::kMenuHotKeys);
    const std::string title = QtText::ToGbk(Leader().Dlg().windowTitle());
    EXPECT_TRUE(Contains(title, " <队>")) << title;
    EXPECT_TRUE(Contains(title, " <热>")) << title;
    EXPECT_FALSE(Contains(QtText::ToGbk(Fa().Dlg().windowTitle()), " <队>"));
    // The window title is only a display; this looks at the follower's switch itself.
    EXPECT_FALSE(Fa().Dlg().Engine->HotKeysEnabled);
    Leader().Dlg().OnMenuCommand(ConsoleDlg::kMenuLeaderMode);
    EXPECT_FALSE(Contains(QtText::ToGbk(Leader().Dlg().windowTitle()), " <队>"));
}

// 打开脚本 hands the chosen file to each follower; 重载脚本 is pressed in each.
TEST_F(TeamConsole, TheLeadersScriptMenuReachesTheFollowers)
{
    Leader().Type("!lead fa,fb");
    const std::string path = TextCodec::Utf8ToGbk(root.File("队伍.ini"));
    // Takes the place of the file dialog. The lambda refers to the local path, so it must not be
    // called after this test body ends.
    Leader().Dlg().ChooseScriptFile = [&] { return path; };
    Leader().Dlg().OnMenuCommand(ConsoleDlg::kMenuOpenScript);
    for (Copy* copy : {&Leader(), &Fa(), &Fb()}) {
        SCOPED_TRACE(copy->account);
        // Loading one script leaves three entries in scriptLoaded, the first being the chosen
        // file. The counts of 3 below mean one load.
        ASSERT_EQ(copy->fx->automation->scriptLoaded.size(), 3u);
        EXPECT_EQ(copy->fx->automation->scriptLoaded[0], path);
        // operator[] also yields "" for a name that is not in the table, so this holds whether the
        // variable is empty or was never set.
        EXPECT_EQ(copy->Dlg().Variables["_脚本"], "");
        // Emptied so that the later counts cover the reload alone; otherwise they would be 6.
        copy->fx->automation->scriptLoaded.clear();
    }
    // The stand-in automation loads nothing: each copy reports the failure itself.
    EXPECT_TRUE(Contains(Fa().fx->OutputText(), "【系统】脚本文件不存在或不能读取。\n"));

    // Only fa gets a path and an automation that reports success. A reload uses the path each copy
    // holds, so fa can print the success line while the others still make their attempt.
    Fa().Dlg().ScriptPath = path;
    Fa().fx->automation->scriptLoads = true;
    Leader().Dlg().OnMenuCommand(ConsoleDlg::kMenuReloadScript);
    ASSERT_EQ(Fa().fx->automation->scriptLoaded.size(), 3u);
    EXPECT_EQ(Fa().fx->automation->scriptLoaded[0], path);
    EXPECT_TRUE(Contains(Fa().fx->OutputText(), "【系统】脚本读取完毕。"));
    EXPECT_EQ(Fb().fx->automation->scriptLoaded.size(), 3u);
    EXPECT_EQ(Leader().fx->automation->scriptLoaded.size(), 3u);

    // Without leader mode nothing reaches them.
    Leader().Type("!lead none");
    // Emptied again, so that a single forwarded load would show.
    Fa().fx->automation->scriptLoaded.clear();
    Leader().Dlg().OnMenuCommand(ConsoleDlg::kMenuOpenScript);
    EXPECT_TRUE(Fa().fx->automation->scriptLoaded.empty());
}

TEST_F(TeamConsole, TellPrintsInTheNamedCopyOnly)
{
    Fa().Type("!tell fb,你好");
    // The receiver sees the character's name followed by the account in brackets.
    const std::string sender = "侠客fa(fa)";
    EXPECT_TRUE(Contains(Fb().fx->OutputText(), "【私聊】" + sender + "告诉你：你好\n")) << Fb().fx->OutputText();
    EXPECT_FALSE(Contains(Leader().fx->OutputText(), "告诉你"));
    EXPECT_TRUE(Contains(Fa().fx->OutputText(), "【私聊】你告诉fb：你好。\n"));
    Fa().Type("!tell nobody,你好");
    EXPECT_TRUE(Contains(Fa().fx->OutputText(), "!tell目标不存在。\n"));
    // Without a comma there is no message, which is reported differently from an unknown target.
    Fa().Type("!tell fb");
    EXPECT_TRUE(Contains(Fa().fx->OutputText(), "!tell命令格式错误。\n"));

    // The message is shown, never run: no brackets expanded, no ';' split, nothing sent.
    const auto answer = IpcEndpoint::Send(
        Fb().Dlg().Copies->Path(),
        IpcMessage::Make(IpcMessage::kRemoteCommand, "$HIG【私聊】x(y)告诉你：[_hp];/kill", 1, ConsoleDlg::kTellMessage),
        3000);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(Contains(Fb().fx->OutputText(), "告诉你：[_hp];/kill\n"));
    // Had the part after ';' been run, "/kill" would have left a line at the server.
    EXPECT_TRUE(Fb().Sent().empty());
}

// Each copy forwards what it does to the other, so a received action that was forwarded again
// would go round without end.
TEST_F(TeamConsole, TwoCopiesLeadingEachOtherDoNotEcho)
{
    Leader().Type("!lead fa");
    Fa().Type("!lead lead");
    EXPECT_TRUE(Contains(Fa().fx->OutputText(), "领队模式：lead\n"));
    Leader().Dlg().SelectTargetById(42);
    EXPECT_EQ(Fa().Dlg().TargetId, 42);
    Leader().Dlg().ForwardAndSend("look");
    Fa().Type("/say 回");
    // Both lines must have reached both servers before they are counted, or a missing line could
    // not be told from a late one.
    for (Copy* copy : {&Leader(), &Fa()}) {
        ASSERT_TRUE(copy->server.WaitForLine(" say \\d+ 回$").has_value());
        ASSERT_TRUE(copy->server.WaitForLine(" look$").has_value());
    }
    // Each line once in each log: nothing came back round.
    auto count = [](const std::vector<std::string>& lines, const std::string& end) {
        int n = 0;
        // Counts the lines that end in the given text. The length is tested first because the
        // subtraction would wrap on a shorter line and compare would throw.
        for (const std::string& line : lines)
            n += line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
        return n;
    };
    // The two copies send under different ids, so only the ends are compared. An echo would make a
    // count 2.
    EXPECT_EQ(count(Leader().Sent(), " look"), 1);
    EXPECT_EQ(count(Fa().Sent(), " look"), 1);
    EXPECT_EQ(count(Leader().Sent(), " 回"), 1);
    EXPECT_EQ(count(Fa().Sent(), " 回"), 1);
}

TEST_F(TeamConsole, AnotherCopyReadsTheActionMenu)
{
    Fa().Dlg().SelectTargetById(42);
    ASSERT_TRUE(Fa().Dlg().ActionPopup);
    std::string expected;
    // The text is first taken directly from the console, then asked for through the endpoint with
    // the same limit of 4096; the two must agree.
    ASSERT_TRUE(Fa().Dlg().OnActionMenuTextRequest(4096, expected));
    const std::string path = Fa().Dlg().Copies->Path();
    const auto answer = IpcEndpoint::Send(path, IpcMessage::Make(IpcMessage::kQueryActionMenu, {}, 4096), 3000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 1);
    EXPECT_EQ(answer->text, expected);
    EXPECT_TRUE(Contains(expected, "店小二")) << expected;
    // Exactly the text's length leaves no room for its zero byte.
    const auto tight =
        IpcEndpoint::Send(path, IpcMessage::Make(IpcMessage::kQueryActionMenu, {}, int32_t(expected.size())), 3000);
    ASSERT_TRUE(tight);
    // A text that does not fit is refused whole, with result 0, and not cut to size.
    EXPECT_EQ(tight->result, 0);
    EXPECT_EQ(tight->text, "");
}

// An exit double-clicked in the leader is taken by every follower, each
// with its own id; outside leader mode by the leader alone.
TEST_F(TeamConsole, AnExitTakenInTheLeaderIsTakenByEachFollower)
{
    Leader().Type("!lead fa,fb");
    // Checked before the double-click, which names the exit only by its row number.
    ASSERT_EQ(Leader().Dlg().ExitList.GetRowText(2), "north");
    Leader().Dlg().OnExitListDoubleClick(2);
    ASSERT_TRUE(Leader().server.WaitForLine("^100 go 0 north$").has_value());
    for (Copy* follower : {&Fa(), &Fb()}) {
        SCOPED_TRACE(follower->account);
        ASSERT_TRUE(follower->server.WaitForLine("go 0 north$").has_value());
        // Each follower sends exactly one line, with its own id and not the leader's.
        EXPECT_EQ(follower->Sent(), std::vector<std::string>{std::to_string(follower->id) + " go 0 north"});
    }
    Leader().Type("!lead none");
    Leader().Dlg().OnExitListDoubleClick(2);
    // Counts whole lines under the copy's own id, so a line forwarded with a foreign id would not
    // be counted.
    auto goes = [](const Copy& copy) {
        const std::vector<std::string> sent = copy.Sent();
        return std::count(sent.begin(), sent.end(), std::to_string(copy.id) + " go 0 north");
    };
    // One line from the double-click in leader mode and one from the second, made alone.
    EXPECT_TRUE(SpinUntil([&] { return goes(Leader()) == 2; }));
    // Has to time out: for 100 ms neither follower may send a second line.
    EXPECT_FALSE(SpinUntil([&] { return goes(Fa()) > 1 || goes(Fb()) > 1; }, 100));
}

// A line another copy hands over for the server stays one line: a CR or
// LF inside would start a second one in the stream.
TEST_F(TeamConsole, ALineForTheServerFromAnotherCopyIsCutAtItsEnd)
{
    // text is what the other copy hands over, sent the part of it that may reach the server after
    // the id.
    struct Case {
        const char* text;
        const char* sent;
    };
    const std::vector<Case> cases = {
        {"look\nquit", "look"},
        {"say 一\r\nsay 二", "say 一"},
        {"say 三\rsay 四", "say 三"},
        {"say 五", "say 五"},
    };
    const std::string fa = std::to_string(Fa().id);
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto answer = IpcEndpoint::Send(Fa().Dlg().Copies->Path(),
                                              IpcMessage::Make(IpcMessage::kRemoteSend, c.text), 3000);
        ASSERT_TRUE(answer);
        // A line that was sent is answered with a number above 0.
        EXPECT_GT(answer->result, 0);
        expected.push_back(fa + " " + c.sent);
    }
    // The last case is waited for before comparing. The cases share one connection, so a stray
    // "quit" or "say 二" from an earlier one would already be in the list.
    ASSERT_TRUE(Fa().server.WaitForLine(" 五$").has_value());
    EXPECT_EQ(Fa().Sent(), expected);
}

// A copy that cannot meet the others says so in its session log too.
TEST(TeamConsoleAlone, TheFailureToMeetTheOtherCopiesIsLogged)
{
    TempFolder root;
    IpcFolder::OverrideRoot(root.Path());
    // A folder others may enter is never used.
    ASSERT_EQ(::mkdir(root.File("pellor-copies").c_str(), 0755), 0);
    ::chmod(root.File("pellor-copies").c_str(), 0755);
    ConsoleFixture fx("[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n记录=开\n");
    ConsoleDlg& dlg = fx.Open();
    dlg.Timers().KillAll();
    // The attempt to join was made in Open, so the folder can be put back here; this test has no
    // TearDown to do it.
    IpcFolder::OverrideRoot("");
    EXPECT_FALSE(dlg.Copies);
    const std::string line = "【系统】无法建立与其他客户端的连接：";
    EXPECT_TRUE(Contains(fx.OutputText(), line));
    char day[16];
    const std::time_t now = std::time(nullptr);
    // The log's name carries the local day as eight digits, which fit in the 16 bytes with their
    // zero byte.
    std::strftime(day, sizeof day, "%Y%m%d", std::localtime(&now));
    const std::string log = TempFolder::Read(fx.folder.File(std::string("log/hero-") + day + ".txt"));
    EXPECT_TRUE(Contains(log, line)) << log;
}

} // namespace

}  // namespace pellor
