// The console with its automation against the stand-in server: a walk over
// the room file to a named room, and selling all but what the script keeps.
#include "pellor/core/console/ConsoleEngine.h"
#include "pellor/core/connection/ServerSocket.h"
#include "pellor/core/console/tests/ConsoleTestSupport.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <QTest>
#include <QWindow>

namespace {

using Strings = std::vector<std::string>;

class AutomationEndToEnd : public ::testing::Test {
public:
    void SetUp() override
    {
        TestApp();
        ASSERT_TRUE(server.Start());
    }
    // The console logged in, with a script and a room file of its folder and
    // a command path of the test's own in place of the interpreter.
    ConsoleDlg& Open(const std::string& script, const std::string& rooms)
    {
        TempFolder::Write(fx.folder.File("script.ini"), script);
        TempFolder::Write(fx.folder.File("rooms.ini"), rooms);
        // The profile is written after the server has started, since its port goes into the text.
        TempFolder::Write(fx.profilePath, "[Login]\nServer=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                                              "\nID=hero\n脚本=" + TextCodec::Utf8ToGbk(fx.folder.File("script.ini")) +
                                              "\n寻路=rooms.ini\n触发=开\n");
        fx.profile.Load();
        fx.dialog = std::make_unique<ConsoleDlg>();
        ConsoleDlg& dlg = *fx.dialog;
        dlg.Profile = &fx.profile;
        dlg.SetMessageBoxes(&fx.boxes);
        // The factory has to be in place before OnInitDialog, as the engine is read from the
        // dialog right after it.
        dlg.SetEngineFactory(ConsoleEngine::Factory());
        dlg.OnInitDialog();
        engine = dynamic_cast<ConsoleEngine*>(dlg.Engine.get());
        // Slash commands go to the server behind the player's id: "/go north" becomes "812 go
        // north". What no branch recognises, such as "!sell", is started as a worker.
        engine->ConsoleHost().Interpreter = [this, &dlg](const std::string& command, int delay) {
            if (command[0] == '/')
                dlg.Socket->SendLine(std::to_string(dlg.Player.Id) + " " + command.substr(1));
            else if (command == "!_clearRoute")
                engine->ClearRoute();
            else if (command.rfind("!Text ", 0) == 0)
                dlg.Print(command.substr(6) + "\n");
            else if (command.rfind("!go", 0) == 0)
                engine->GoCommandText(command, delay);
            else
                engine->StartWorker(command, delay);
            return 1;
        };
        // The two start-up timers are fired by hand, then all timers are stopped so that none runs
        // a load again in the middle of a test.
        dlg.OnTimer(ConsoleDlg::kTimerRoomFile);
        dlg.OnTimer(ConsoleDlg::kTimerScript);
        dlg.Timers().KillAll();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(dlg.ConnectAndLogin(), 0);
        return dlg;
    }
    bool Shows(const std::string& text)
    {
        // Output depends on the server's answers, so the text is waited for instead of checked
        // once.
        return SpinUntil([&] { return fx.OutputText().find(text) != std::string::npos; }, 10000);
    }

    // Members are destroyed in reverse order: the fixture with its dialog goes first, while the
    // server still exists. The engine pointer does not own anything; the dialog does.
    TestServer server;
    ConsoleFixture fx;
    ConsoleEngine* engine = nullptr;
};

TEST_F(AutomationEndToEnd, GoWalksRoomByRoomToTheNamedRoom)
{
    std::string error;
    // Four rooms in a chain: a north to b, b north to c, c east to d. The server knows the exits
    // and announces a room on entry.
    ASSERT_TRUE(server.LoadScenarioGbk(
        "login\n  send &C=18&M=测试服&R=1&V=1.0&U=812\n  send &C=17&O=812&N=少侠&I=shao xia\n"
        "room a\n  send &C=10&R=1&N=村口&I=a\n  exit north b\n"
        "room b\n  send &C=10&R=2&N=小路&I=b\n  exit north c\n  exit south a\n"
        "room c\n  send &C=10&R=3&N=林间&I=c\n  exit east d\n  exit south b\n"
        "room d\n  send &C=10&R=4&N=山顶&I=d\n  exit west c\n",
        &error))
        << error;
    // The room file describes the same chain for the route search, with the command for each way
    // out, so a found route can really be walked.
    ConsoleDlg& dlg = Open("[Setting]\n",
                           "[setting]\nNum=4\n[1]\nNum=1\nName1=a\nName2=村口\nout1=b:/go north\n"
                           "[2]\nNum=2\nName1=b\nName2=小路\nout1=a:/go south\nout2=c:/go north\n"
                           "[3]\nNum=2\nName1=c\nName2=林间\nout1=b:/go south\nout2=d:/go east\n"
                           "[4]\nNum=1\nName1=d\nName2=山顶\nout1=c:/go west\n");
    ASSERT_TRUE(Shows("你进入了村口。"));
    // The id must have arrived before the walk starts, since the interpreter puts it in front of
    // each command sent.
    ASSERT_TRUE(SpinUntil([&] { return dlg.Player.Id == 812; }));
    engine->ConsoleHost().Interpreter("!go d", 0);
    EXPECT_TRUE(Shows("找到路径:a->b->c->d"));
    EXPECT_TRUE(Shows("已经到达d。"));
    EXPECT_TRUE(Shows("你进入了山顶。"));
    Strings sent;
    // Login and other traffic is skipped; what remains are the steps in the order the server got
    // them.
    for (const auto& line : server.Received())
        if (line.text.rfind("812 go", 0) == 0)
            sent.push_back(line.text);
    EXPECT_EQ(sent, (Strings{"812 go north", "812 go north", "812 go east"}));
    // An arrived walk leaves no route steps behind.
    EXPECT_EQ(engine->Script.RouteSteps.Count, 0);
}

TEST_F(AutomationEndToEnd, SellLeavesExactlyTheItemsTheListKeeps)
{
    std::string error;
    // The player gets four things, 501 to 504. The scenario then waits for 501 to be sold, removes
    // it, and does the same for 503, so a sale in another order does not fit.
    ASSERT_TRUE(server.LoadScenarioGbk(
        "expect ^login\n"
        "send &C=18&M=测试服&R=1&V=1.0&U=812\n"
        "send &C=17&O=812&N=少侠&I=shao xia\n"
        "send &C=10&R=1&N=当铺&I=dangpu\n"
        "send &C=11&E=812&T=501&i=1\nsend &C=17&O=501&N=铁剑&I=tie jian\n"
        "send &C=11&E=812&T=502&i=1\nsend &C=17&O=502&N=时空传送贴&I=tie\n"
        "send &C=11&E=812&T=503&i=1\nsend &C=17&O=503&N=布衣&I=bu yi\n"
        "send &C=11&E=812&T=504&i=1\nsend &C=17&O=504&N=金币&I=gold&a=100\n"
        "send &C=19&M=都到了\n"
        "expect ^812 sell 0 501 0$\n"
        "send &C=12&E=812&T=501\n"
        "expect ^812 sell 0 503 0$\n"
        "send &C=12&E=812&T=503\n",
        &error))
        << error;
    // The script keeps one item by name, 时空传送贴, which is 502. The money, 504, is not on the list
    // and must stay unsold all the same.
    ConsoleDlg& dlg = Open("[Nosell]\nNosell_NUM=1\nNosell_1=时空传送贴\n", "[setting]\nNum=0\n");
    // The server sends this line after the items, so once it shows, all four have been handled and
    // the count can be checked at once.
    ASSERT_TRUE(Shows("都到了"));
    ASSERT_EQ(dlg.Player.Objects.size(), 4u);
    engine->ConsoleHost().Interpreter("!sell", 0);
    EXPECT_TRUE(Shows("出售完毕。"));
    Strings left;
    for (const GameObject& o : dlg.Player.Objects)
        left.push_back(o.Name);
    EXPECT_EQ(left, (Strings{"时空传送贴", "金币"}));
    EXPECT_TRUE(server.WaitForScenarios());
    EXPECT_TRUE(server.Failures().empty());
    // Each matching line adds one. Counting the sales catches an extra command for 502 or 504 that
    // the remaining items alone would not reveal.
    int sells = 0;
    for (const auto& line : server.Received())
        sells += line.text.find(" sell ") != std::string::npos;
    EXPECT_EQ(sells, 2);
}

// The script's hot keys: 热键 registers them, a pressed key runs its
// section's commands, a key held twice is refused with a box naming it.
TEST_F(AutomationEndToEnd, HotKeysRunTheirSectionsWhileSwitchedOn)
{
    std::string error;
    ASSERT_TRUE(server.LoadScenarioGbk("login\n  send &C=18&M=测试服&R=1&V=1.0&U=812\n", &error)) << error;
    // Sections 1 and 3 both ask for F1, so the third registration has to be refused; section 2
    // holds two commands split by a semicolon.
    ConsoleDlg& dlg = Open("[Setting]\nHotKeyNum=3\n[HotKey_1]\nKey=F1\nCmd=!Text 热键一\n"
                           "[HotKey_2]\nKey=F2\nCmd=!Text 热键二;!Text 热键二之二\n"
                           "[HotKey_3]\nKey=F1\nCmd=!Text 热键三\n",
                           "[setting]\nNum=0\n");
    dlg.show();
    dlg.activateWindow();
    // Key presses are sent to the window, which has to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, 2000));
    QWindow* window = dlg.windowHandle();
    // Hot keys are still off, so the press must print nothing.
    QTest::keyClick(window, Qt::Key_F2);
    EXPECT_FALSE(Contains(fx.OutputText(), "热键二"));

    dlg.OnMenuCommand(ConsoleDlg::kMenuHotKeys);
    EXPECT_TRUE(Contains(QtText::ToGbk(dlg.windowTitle()), " <热>"));
    ASSERT_EQ(fx.boxes.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes.boxes[0].text, "注册热键3失败。按键为112。");
    // The hot key has to work while the command line has the focus.
    dlg.CommandEdit->setFocus();
    QTest::keyClick(window, Qt::Key_F2);
    EXPECT_TRUE(Contains(fx.OutputText(), "热键二\n热键二之二\n"));
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_TRUE(Contains(fx.OutputText(), "热键一\n"));
    EXPECT_FALSE(Contains(fx.OutputText(), "热键三"));

    dlg.OnMenuCommand(ConsoleDlg::kMenuHotKeys);
    EXPECT_FALSE(Contains(QtText::ToGbk(dlg.windowTitle()), " <热>"));
    // The earlier presses already printed 热键二, so only the output from this mark on is searched.
    dlg.Print("分隔\n");
    QTest::keyClick(window, Qt::Key_F2);
    const std::string out = fx.OutputText();
    EXPECT_FALSE(Contains(out.substr(out.find("分隔")), "热键二"));
}

// 编辑脚本 hands each file of the script to the user's editor as one argument.
TEST_F(AutomationEndToEnd, EditScriptStartsTheUsersEditorOnEachFile)
{
    std::string error;
    ASSERT_TRUE(server.LoadScenarioGbk("login\n  send &C=18&M=测试服&R=1&V=1.0&U=812\n", &error)) << error;
    const std::string got = fx.folder.File("edited.txt");
    const std::string editor = fx.folder.File("editor.sh");
    // The script appends its argument count and then its arguments, each followed by a bar. A file
    // passed as one argument gives "1|path|"; a path split at its space would give a count of 2 or
    // more.
    TempFolder::Write(editor, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + got + "'\n");
    ::chmod(editor.c_str(), 0700);
    // The blank in the file name is what puts the argument passing to the test.
    TempFolder::Write(fx.folder.File("shared part.ini"), "[Setting]\n");
    ConsoleDlg& dlg = Open("[Setting]\nsharescript=shared part.ini\n", "[setting]\nNum=0\n");
    ::setenv("VISUAL", editor.c_str(), 1);
    // VISUAL is set just around this command, so it does not reach later tests.
    dlg.OnMenuCommand(ConsoleDlg::kMenuEditScript);
    ::unsetenv("VISUAL");
    const std::vector<std::string> files = dlg.Engine->ScriptFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(Contains(files[1], "shared part.ini"));
    std::string expected;
    for (const std::string& file : files)
        expected += "1|" + file + "|";
    std::string seen;
    // The editors are separate processes, so the file is read again until it has the expected
    // length.
    ASSERT_TRUE(SpinUntil([&] {
        std::ifstream in(got);
        seen.assign(std::istreambuf_iterator<char>(in), {});
        return seen.size() >= expected.size();
    }, 10000)) << seen;
    // The two editors may start in either order.
    for (const std::string& file : files)
        EXPECT_TRUE(Contains(seen, "1|" + file + "|")) << seen;
    // Both entries present and the length exact means that nothing else was passed.
    EXPECT_EQ(seen.size(), expected.size());
}

} // namespace
