// Typed lines, a clicked link and local words against the stand-in server:
// what the server logs, byte for byte, and what the console shows.
#include "pellor/console/tests/ConsoleTestSupport.h"
#include "pellor/console/ObjectListView.h"
#include "pellor/console/OnlineUsersDlg.h"
#include "pellor/core/connection/ServerSocket.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include "pellor/core/dispatch/DispatchHost.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>

namespace pellor {

using testserver::TestServer;

namespace {

// Each test starts on a console that has logged in and knows one small scene: room 100 holds the
// person 42 and the fruit 88, and the medicine 77 lies with the player, 812. The tests then type
// lines and compare the server's log with what they expect.
class CommandsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // The server starts first because the console's profile is built from its port.
        ASSERT_TRUE(server.Start());
        fx = std::make_unique<ConsoleFixture>(ServerProfile(server.Port()));
        // HIC is 0 160 160 in red, green, blue order. LocalWordsChangeTheConsole reads it back as
        // 0xA0A000, with blue in the highest byte and red in the lowest.
        TempFolder::Write(fx->folder.File("color.txt"), "COM 0 0 0\nGND 255 255 255\nHIC 0 160 160\n");
        // One menu item with two parts. MenuItemsOfTheConsole expects them to print 菜单812 and 第二,
        // so the text after the colon is not part of the output.
        TempFolder::Write(fx->folder.File("menu.txt"), "!Text 菜单$ID;!Text 第二:菜单\n");
        std::string error;
        // The records go out once the login line has come in. The last one, 完, is the end mark:
        // when it is on the screen, the records sent before it have been handled too.
        ASSERT_TRUE(server.LoadScenarioGbk("expect ^login\n"
                                           "send &C=18&M=测试服&R=61&V=1.0&U=812\n"
                                           "send &C=15&o=hero&p=英雄&b=30\n"
                                           "send &C=10&N=广场&R=100&I=gc\n"
                                           "send &C=24&R=0\n"
                                           "send &C=24&R=1&D=north\n"
                                           "send &C=11&E=100&T=42\n"
                                           "send &C=17&O=42&N=店小二&I=xiao er\n"
                                           "send &C=11&E=100&T=88\n"
                                           "send &C=17&O=88&N=朱果&I=zhu guo\n"
                                           "send &C=11&E=812&T=77\n"
                                           "send &C=17&O=77&N=金疮药&I=yao\n"
                                           "send &C=19&M=店小二说：{问路|/ask about 路}\n"
                                           "send &C=19&M=完\n",
                                           &error))
            << error;
        ConsoleDlg& dlg = fx->Open();
        // The timers are stopped so that none of them adds a line to the log, which the tests
        // compare as a whole.
        dlg.Timers().KillAll();
        dlg.SideList.AttachControl(new ObjectListView(dlg.SideListView));
        dlg.ExitList.AttachControl(new ObjectListView(dlg.ExitListView));
        ASSERT_NE(dlg.ConnectAndLogin(), 0);
        ASSERT_TRUE(SpinUntil([&] { return Contains(fx->OutputText(), "完\n"); }));
    }
    ConsoleDlg& Dlg() { return *fx->dialog; }
    // Enter on the command line.
    void Type(const std::string& line)
    {
        // The text goes through the real edit and the signal that Enter raises, so a test takes
        // the same path as a user.
        Dlg().CommandEdit->setText(QtText::FromGbk(line));
        emit Dlg().CommandEdit->returnPressed();
    }
    // The lines after the login, without the locate lines the scene sends itself.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> lines;
        // A search from position 0 backwards matches only at the start of the line, so a line with
        // "login " further in would be kept.
        for (const TestServer::ReceivedLine& line : server.Received())
            if (line.text.rfind("login ", 0) != 0 && !Contains(line.text, " loc 0 "))
                lines.push_back(line.text);
        return lines;
    }
    // Waits up to three seconds, since lines reach the server's log some time after they are
    // typed. Lines on one connection arrive in order, so a test waits for its last line and then
    // calls Sent.
    bool Arrived(const std::string& pattern)
    {
        return server.WaitForLine(pattern, std::chrono::milliseconds(3000)).has_value();
    }

    // Members are destroyed in reverse order, so the console goes away before the server it is
    // connected to.
    TestServer server;
    std::unique_ptr<ConsoleFixture> fx;
};

TEST_F(CommandsEndToEnd, TypedLinesAndALinkReachTheServerByteForByte)
{
    ConsoleDlg& dlg = Dlg();
    ASSERT_EQ(dlg.Player.Id, 812);
    // The first part picks 42 as the target and the second uses it. The target stays, which is why
    // the later say, chat, ask and tune lines carry 42 as well.
    Type("/t xiao er;/kill");
    Type("/say 你好 世界");
    // A name after @ is turned into the id of the thing or person: 金疮药 becomes 77 and 店小二 becomes
    // 42. The closing 2 is sent as it stands.
    Type("give @金疮药 to @店小二 2");
    // #0 gives the id 0 directly, and with no count typed the line still ends in 1.
    Type("get @朱果 from #0");
    Type("use @金疮药 to #hero");
    // Defines a function and sends nothing. The next line calls it with 41, so in "812 say 42 42"
    // the first 42 is the target and the second is the result.
    Type("np@!set inc(x) [x+1]");
    Type("/say [inc(41)]");
    // A plain line goes to the chosen channel only.
    Type("大家好");
    dlg.SetChannel("闲聊", "chat");
    EXPECT_EQ(QtText::ToGbk(dlg.ChannelButton->text()), "闲聊");
    Type("大家好");
    // Even with a channel chosen, an unknown word that starts with an exclamation mark is reported
    // on the console and not sent as chat.
    Type("!mistyped");
    dlg.SetChannel("", "none");
    // The link shows 问路 but carries "/ask about 路". The click is made at the position of the shown
    // text, and the command fills in the current target.
    const int link = fx->PositionOf("问路");
    ASSERT_GE(link, 0);
    dlg.OnLinkClick(link);
    Type("/tune ad");
    ASSERT_TRUE(Arrived("^812 tune 42 ad$"));

    // The whole list is compared, so an extra line or a changed order fails too. 大家好 was typed
    // twice but appears once, because the first time no channel was chosen.
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "812 kill 42",
                          "812 say 42 你好 世界",
                          "812 give 77 to 42 2",
                          "812 get 88 from 0 1",
                          "812 use 77 to 812",
                          "812 say 42 42",
                          "812 chat 42 大家好",
                          "812 ask 42 about 路",
                          "812 tune 42 ad",
                      }));
    const std::string out = fx->OutputText();
    EXPECT_TRUE(Contains(out, "未知的命令大家好。\n"));
    EXPECT_TRUE(Contains(out, "未知的命令!mistyped。\n"));
    EXPECT_EQ(QtText::ToGbk(dlg.TargetButton->text()), "店小二");
    // The variable holds the id text as typed, while the button shows the person's name.
    EXPECT_EQ(dlg.Variables.at("_目标"), "xiao er");
    // The line stays in the edit, selected, so the next typing replaces it.
    EXPECT_TRUE(dlg.CommandEdit->hasSelectedText());
    EXPECT_EQ(dlg.CommandEdit->selectedText(), dlg.CommandEdit->text());
}

TEST_F(CommandsEndToEnd, LocalWordsChangeTheConsole)
{
    ConsoleDlg& dlg = Dlg();
    dlg.resize(801, 601);
    dlg.show();
    Type("!Text $HIC这是本地的一行");
    // The typed tab number counts from one and SideTab from zero, so P2 gives 1.
    Type("P2");
    EXPECT_EQ(dlg.SideTab, 1);
    EXPECT_TRUE(dlg.tabRadios_[1]->isChecked());
    EXPECT_FALSE(dlg.tabRadios_[0]->isChecked());
    // Row 2 is read next, and the widget returns a null item for a row it does not have.
    ASSERT_GE(dlg.SideListView->count(), 3);
    EXPECT_TRUE(Contains(QtText::ToGbk(dlg.SideListView->item(2)->text()), "金疮药"));
    Type("$t1;$o1");
    EXPECT_TRUE(dlg.IsMenuItemChecked(ConsoleDlg::kMenuTriggers));
    EXPECT_TRUE(dlg.IsMenuItemChecked(ConsoleDlg::kMenuAntiIdle));
    EXPECT_TRUE(dlg.Timers().IsActive(ConsoleDlg::kTimerAntiIdle));
    const std::string caption = QtText::ToGbk(dlg.windowTitle());
    EXPECT_TRUE(Contains(caption, " <触>"));
    EXPECT_TRUE(Contains(caption, " <OL>"));
    // Both parts work on the same variable in turn: 100, then 100 + 23, kept as the text 123.
    Type("!set 金额 100;!set 金额+23");
    EXPECT_EQ(dlg.Variables.at("金额"), "123");
    // The output of these two is checked further down as adjoining lines, so nothing may be
    // printed between them.
    Type("!where;!:D");
    Type("/t xiao er");
    EXPECT_EQ(QtText::ToGbk(dlg.TargetButton->text()), "店小二");
    // Target 0 clears the choice, and the button goes back to its general caption.
    Type("/t 0");
    EXPECT_EQ(QtText::ToGbk(dlg.TargetButton->text()), "目标");
    // 金额 is 123 here, so the condition holds and 够了 is printed. The part after the semicolon must
    // then not run.
    Type("!if [金额]>100,!Text 够了;!Text 不会显示");
    // A copy taken before !Clear empties the output below.
    const std::string out = fx->OutputText();
    EXPECT_TRUE(Contains(out, "这是本地的一行\n"));
    EXPECT_EQ(fx->ColorAt(fx->PositionOf("这是本地")), 0xA0A000u);
    EXPECT_TRUE(Contains(out, "打开触发。\n"));
    EXPECT_TRUE(Contains(out, "你设置环境变量：金额 为 123。\n"));
    EXPECT_TRUE(Contains(out, "你进入了广场。\n你笑得嘴都合不起来了。\n"));
    EXPECT_TRUE(Contains(out, "够了\n"));
    EXPECT_FALSE(Contains(out, "不会显示"));
    dlg.grab().save("console_after_local_commands.png");
    Type("!Clear");
    EXPECT_EQ(fx->OutputText(), "");
    Type("!Text 清屏以后的第一行;$c1;@showmenu");
    EXPECT_TRUE(Contains(fx->OutputText(), "【系统】$c1：此功能尚未提供。\n"));
}

TEST_F(CommandsEndToEnd, ATypedWaitKeepsTheWindowAlive)
{
    ConsoleDlg& dlg = Dlg();
    bool ticked = false;
    // Can fire only if events are handled while Type is still inside its 300 ms wait. That makes
    // ticked the proof that the window stays alive.
    QTimer::singleShot(20, [&] { ticked = true; });
    QElapsedTimer clock;
    clock.start();
    Type("#300;/say 等过了");
    EXPECT_TRUE(ticked);
    // Ten milliseconds of slack, as timers may run slightly early.
    EXPECT_GE(clock.elapsed(), 290);
    // No target was chosen in this test, so the line carries 0.
    ASSERT_TRUE(Arrived("^812 say 0 等过了$"));
    (void)dlg;
}

TEST_F(CommandsEndToEnd, RequestsFromTheAutomation)
{
    ConsoleDlg& dlg = Dlg();
    const std::string obj = "xiao er";
    // Text travels as the address of a string, so the string must be a named local that lives
    // through the call. Numbers, such as the -5 below, travel as the value itself.
    EXPECT_EQ(dlg.OnRequest(ConsoleDlg::kReqSetTarget, reinterpret_cast<intptr_t>(&obj)), 1);
    EXPECT_EQ(dlg.LastObj, "xiao er");
    EXPECT_EQ(dlg.TargetId, 42);
    const std::string nobody = "nobody";
    EXPECT_EQ(dlg.OnRequest(ConsoleDlg::kReqSetTarget, reinterpret_cast<intptr_t>(&nobody)), 0);
    EXPECT_EQ(dlg.OnRequest(ConsoleDlg::kReqAddExperience, -5), 1);
    EXPECT_EQ(dlg.ExperienceGained, -5);
    EXPECT_EQ(dlg.OnRequest(ConsoleDlg::kReqFightState, 0), 0);
    const std::string pattern = "店小二.*";
    int waiterRow = -1;
    // Runs from the bottom up and keeps the last hit, so waiterRow ends as the topmost match from
    // row 2 on. The request has to find that same row.
    for (int row = dlg.SideList.GetCount() - 1; row >= 2; --row)
        if (dlg.SideList.RowTexts[row].rfind("店小二", 0) == 0)
            waiterRow = row;
    ASSERT_GE(waiterRow, 2);
    EXPECT_EQ(dlg.OnRequest(ConsoleDlg::kReqFindInList, reinterpret_cast<intptr_t>(&pattern)), waiterRow);
    EXPECT_EQ(dlg.OnRequest(9999, 0), 0);

    // "@re" repeats what arrived through the message, with its target; a
    // remembered target that is gone stops the repeat.
    dlg.OnRunCommand(0, "/kill");
    dlg.OnRunCommand(0, "@re");
    // Four calls here could send a kill, but the list at the end holds three: one repeat sends
    // nothing.
    dlg.LastObj = "xiao er";
    EXPECT_EQ(dlg.OnRunCommand(0, "/kill"), 1);
    EXPECT_EQ(dlg.LastCommand, "/kill");
    dlg.OnRunCommand(0, "@RE");
    EXPECT_EQ(dlg.LastCommand, "/kill");
    // The command runs, as the look line in the log shows, but it is not remembered, so a later
    // repeat would still mean /kill.
    dlg.OnRunCommand(0, "seekcmd/look");
    EXPECT_EQ(dlg.LastCommand, "/kill");
    EXPECT_EQ(dlg.OnQueryAccount(), "hero");
    // Row 0 is not an exit and sends nothing. Row 2 is the exit north, and its line is the last
    // one to wait for.
    dlg.OnExitListDoubleClick(0);
    dlg.OnExitListDoubleClick(2);
    ASSERT_TRUE(Arrived("^812 go 0 north$"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"812 kill 42", "812 kill 42", "812 kill 42", "812 look 42",
                                                "812 go 0 north"}));
}

TEST_F(CommandsEndToEnd, MenuItemsOfTheConsole)
{
    ConsoleDlg& dlg = Dlg();
    bool wasOpen = false;
    // Must be queued before the menu command, which does not return until the dialog is closed.
    // The dialog's own event loop runs this, notes that it is open and closes it.
    QTimer::singleShot(0, [&] {
        wasOpen = dlg.OnlineDlg && dlg.OnlineDlg->isVisible();
        if (dlg.OnlineDlg)
            dlg.OnlineDlg->reject();
    });
    dlg.OnMenuCommand(ConsoleDlg::kMenuSchoolOnline);
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ(dlg.OnlineDlg, nullptr);
    EXPECT_TRUE(Arrived("^812 who 0 0 1$"));

    // The item is a switch: the first call freezes the side list and the second frees it again.
    dlg.OnMenuCommand(ConsoleDlg::kMenuSilent);
    EXPECT_TRUE(dlg.Engine->SilentEnabled);
    EXPECT_TRUE(dlg.IsMenuItemChecked(ConsoleDlg::kMenuSilent));
    EXPECT_TRUE(dlg.SideList.Frozen);
    EXPECT_TRUE(Contains(QtText::ToGbk(dlg.windowTitle()), " <静>"));
    dlg.OnMenuCommand(ConsoleDlg::kMenuSilent);
    EXPECT_FALSE(dlg.SideList.Frozen);

    // A custom menu item runs its parts with the placeholders in.
    dlg.OnMenuCommand(ConsoleDlg::kCustomMenuFirstId);
    EXPECT_TRUE(Contains(fx->OutputText(), "菜单" + dlg.Player.IdText + "\n第二\n"));
    // menu.txt has a single line, so no item stands behind this id and the call must get by
    // without one.
    dlg.OnMenuCommand(ConsoleDlg::kCustomMenuFirstId + 1);

    dlg.OnMenuCommand(ConsoleDlg::kMenuCommandHelp);
    EXPECT_TRUE(Contains(fx->OutputText(), "欢迎查阅帮助文档,本帮助文档分n页"));
}

TEST_F(CommandsEndToEnd, AnotherThreadsCommandRunsOnTheWindowsThread)
{
    ConsoleDlg& dlg = Dlg();
    dlg.Variables["v"] = "值";
    // The value refers to itself, so expanding it would never end without a bound.
    dlg.Variables["f()"] = "[f()]";
    std::atomic<int> result{-1};
    std::string expanded;
    bool complete = true, stopped = true;
    // Only result is polled while the worker runs, so it alone is atomic. The other variables are
    // read after join, which makes the worker's writes visible.
    std::thread worker([&] {
        expanded = dlg.ExpandVariables("[v]", true, &complete);
        dlg.ExpandVariables("[f()]", true, &stopped);
        result = dlg.ExecuteCommand("/say 来自线程[v]", 0);
    });
    // Events have to be handled before join: the worker waits for the window's thread, and joining
    // at once would leave both waiting.
    EXPECT_TRUE(SpinUntil([&] { return result != -1; }));
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(expanded, "值");
    EXPECT_TRUE(complete);
    EXPECT_FALSE(stopped); // a bound stopped it, and the answer crosses the threads
    EXPECT_TRUE(Arrived("^812 say 0 来自线程值$"));
}

TEST_F(CommandsEndToEnd, AFailedRecordIsLoggedAsItCame)
{
    ConsoleDlg& dlg = Dlg();
    // If the record were expanded before it is logged, boom would appear in the file in place of
    // [x].
    dlg.Variables["x"] = "boom";
    ASSERT_TRUE(dlg.DispatchGlue);
    dlg.DispatchGlue->LogFailedRecord("&C=19&M=[x]");
    std::string logged;
    // Reads whatever files the folder holds, so the test does not depend on how a log file is
    // named.
    for (const auto& entry : std::filesystem::directory_iterator(fx->folder.File("log"))) {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        logged += text.str();
    }
    EXPECT_TRUE(Contains(logged, "\t&C=19&M=[x]\n"));
    EXPECT_FALSE(Contains(logged, "boom"));
}

} // namespace

}  // namespace pellor
