// The console with its automation against the stand-in server, every
// command typed into the command line and run by the console's interpreter:
// a walk over the room file to a named room, selling all but what the script
// keeps, a trigger's commands as the server reads them, the loop switches and
// jumps to a named trigger.
#include "pellor/console/ConsoleEngine.h"
#include "pellor/core/connection/ServerSocket.h"
#include "pellor/console/tests/ConsoleTestSupport.h"
#include "platform/text/qt/QtText.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <QTest>
#include <QWindow>

namespace pellor {
using namespace ::platform;

using testserver::TestServer;

namespace {

using Strings = std::vector<std::string>;

// Each test gets its own server, folder and console. SetUp only starts the server; a test loads
// its scenario next and calls Open last, because Open connects and logs in at once and the server
// must already know its answers.
class AutomationEndToEnd : public ::testing::Test {
public:
    void SetUp() override
    {
        TestApp();
        ASSERT_TRUE(server.Start());
    }
    // The console logged in, with a script and a room file of its folder.
    ConsoleDlg& Open(const std::string& script, const std::string& rooms = "[setting]\nNum=0\n")
    {
        TempFolder::Write(fx.folder.File("script.ini"), script);
        TempFolder::Write(fx.folder.File("rooms.ini"), rooms);
        // The port is known only once the server has started, so the profile is written here and
        // not in SetUp. It names the script by its full path in GBK and the room file by its bare
        // name.
        TempFolder::Write(fx.profilePath, "[Login]\nServer=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                                              "\nID=hero\n脚本=" + TextCodec::Utf8ToGbk(fx.folder.File("script.ini")) +
                                              "\n寻路=rooms.ini\n触发=开\n");
        ConsoleDlg& dlg = fx.OpenStarted(ConsoleEngine::Factory());
        // Borrowed from the dialog, which keeps ownership; null if the factory made another type
        // of engine.
        engine = dynamic_cast<ConsoleEngine*>(dlg.Engine.get());
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_NE(dlg.ConnectAndLogin(), 0);
        return dlg;
    }
    bool Shows(const std::string& text)
    {
        // Searches everything printed so far, so a text that already appeared earlier satisfies it
        // at once. Wait for a text that only the awaited step can print.
        return SpinUntil([&] { return fx.OutputText().find(text) != std::string::npos; }, 10000);
    }
    // Enter in the command line.
    void Type(const std::string& command)
    {
        // Runs the same path as a user's Enter: the command is put in the edit field and OnOK
        // takes it from there.
        fx.dialog->CommandEdit->setText(QtText::FromGbk(command));
        fx.dialog->OnOK();
    }
    // The lines the server received that start with the own id and verb.
    Strings Sent(const std::string& verb)
    {
        // Takes what has arrived by now and does not wait, so call it after Receives or Shows has
        // confirmed a later event. The blank after the verb keeps "go" from also matching a verb
        // such as "gold", and rfind at position 0 accepts the text only at the start of the line.
        Strings sent;
        for (const auto& line : server.Received())
            if (line.text.rfind("812 " + verb + " ", 0) == 0)
                sent.push_back(line.text);
        return sent;
    }
    bool Receives(const std::string& line)
    {
        // The text is placed unescaped in a pattern anchored at both ends: the whole line must
        // match, and characters special to patterns keep their meaning. FindLine gives -1 while no
        // line matches.
        return SpinUntil([&] { return server.FindLine("^" + line + "$") >= 0; }, 10000);
    }

    // Members are destroyed in reverse order, so the console goes before the server it is
    // connected to.
    TestServer server;
    ConsoleFixture fx;
    ConsoleEngine* engine = nullptr;
};

TEST_F(AutomationEndToEnd, GoWalksRoomByRoomToTheNamedRoom)
{
    std::string error;
    // The rooms form one line: a north to b, north to c, east to d. The server moves the player by
    // these exits, while the console plans from the room file below, so both have to describe the
    // same map.
    ASSERT_TRUE(server.LoadScenarioGbk(
        "login\n  send &C=18&M=测试服&R=1&V=1.0&U=812\n  send &C=17&O=812&N=少侠&I=shao xia\n"
        "room a\n  send &C=10&R=1&N=村口&I=a\n  exit north b\n"
        "room b\n  send &C=10&R=2&N=小路&I=b\n  exit north c\n  exit south a\n"
        "room c\n  send &C=10&R=3&N=林间&I=c\n  exit east d\n  exit south b\n"
        "room d\n  send &C=10&R=4&N=山顶&I=d\n  exit west c\n",
        &error))
        << error;
    // Num in a room's section is the number of its outN entries, and each entry names the
    // neighbour by its Name1 and gives the command that leads there.
    ConsoleDlg& dlg = Open("[Setting]\n",
                           "[setting]\nNum=4\n[1]\nNum=1\nName1=a\nName2=村口\nout1=b:/go north\n"
                           "[2]\nNum=2\nName1=b\nName2=小路\nout1=a:/go south\nout2=c:/go north\n"
                           "[3]\nNum=2\nName1=c\nName2=林间\nout1=b:/go south\nout2=d:/go east\n"
                           "[4]\nNum=1\nName1=d\nName2=山顶\nout1=c:/go west\n");
    ASSERT_TRUE(Shows("你进入了村口。"));
    // The walk starts only when the first room and the own id have both arrived; the id stands at
    // the head of the lines checked below.
    ASSERT_TRUE(SpinUntil([&] { return dlg.Player.Id == 812; }));
    Type("!go d");
    EXPECT_TRUE(Shows("找到路径:a->b->c->d"));
    EXPECT_TRUE(Shows("已经到达d。"));
    EXPECT_TRUE(Shows("你进入了山顶。"));
    // Four rooms on the route make three steps. The file's "/go north" reaches the server as "812
    // go 0 north", with the own id in front and a 0 after the verb.
    EXPECT_EQ(Sent("go"), (Strings{"812 go 0 north", "812 go 0 north", "812 go 0 east"}));
    // The arrival's "!_clearRoute" left the route and gave the matcher back its set.
    EXPECT_EQ(engine->Script.RouteSteps.Count, 0);
    EXPECT_NE(engine->CurrentSet, AutomationEngine::kRouteSet);
    EXPECT_FALSE(Contains(fx.OutputText(), "此功能尚未提供"));
}

// The keep list the script brings and an entry typed into it are one list.
TEST_F(AutomationEndToEnd, SellLeavesExactlyTheItemsTheListKeeps)
{
    std::string error;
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
        "send &C=12&E=812&T=501\n",
        &error))
        << error;
    // Of the four things carried, the script's list keeps 502 and the typed entry keeps 503. The
    // coins, 504, are on neither list and must stay as well, which leaves 501 as the only sale.
    ConsoleDlg& dlg = Open("[Nosell]\nNosell_NUM=1\nNosell_1=时空传送贴\n");
    ASSERT_TRUE(Shows("都到了"));
    // The text awaited above is the last line the server sends before the sale, so all four
    // objects have been sent by then.
    ASSERT_EQ(dlg.Player.Objects.size(), 4u);
    Type("!addlist(Nosell,布衣)");
    Type("!sell");
    EXPECT_TRUE(Shows("出售完毕。"));
    Strings left;
    for (const GameObject& o : dlg.Player.Objects)
        left.push_back(o.Name);
    EXPECT_EQ(left, (Strings{"时空传送贴", "布衣", "金币"}));
    // The scenario is complete only if the exact line "812 sell 0 501 0" came in; its answer is
    // what takes 501 away from the player.
    EXPECT_TRUE(server.WaitForScenarios());
    EXPECT_TRUE(server.Failures().empty());
    // Counts a sale in whatever form it was sent, so an attempt to sell a kept item shows up even
    // if the server ignored it.
    int sells = 0;
    for (const auto& line : server.Received())
        sells += line.text.find(" sell ") != std::string::npos;
    EXPECT_EQ(sells, 1);
}

// Ends with a line break so that a room block can be appended directly. The id 812 given here is
// the one Sent looks for at the start of a line.
const char* const kLogin = "login\n  send &C=18&M=测试服&R=1&V=1.0&U=812\n  send &C=17&O=812&N=少侠&I=shao xia\n";


// The workers read their argument where the typed command holds it.
TEST_F(AutomationEndToEnd, DropAndGiveTakeTheTypedArgument)
{
    std::string error;
    ASSERT_TRUE(server.LoadScenarioGbk("expect ^login\n"
                                       "send &C=18&M=测试服&R=1&V=1.0&U=812\n"
                                       "send &C=17&O=812&N=少侠&I=shao xia\n"
                                       "send &C=10&R=1&N=村口&I=a\n"
                                       "send &C=11&E=812&T=501&i=1\nsend &C=17&O=501&N=铁剑&I=tie jian\n"
                                       "send &C=19&M=都到了\n",
                                       &error))
        << error;
    ConsoleDlg& dlg = Open("[Setting]\n");
    ASSERT_TRUE(Shows("都到了"));
    // The typed 1 comes out as the last field of the line, and 501 is the one thing carried.
    Type("!Drop 1");
    EXPECT_TRUE(Receives("812 drop 501 12 12 to 0 1"));
    // Giving needs a receiver, so the own character is made the target: in the line below the
    // first 812 is the sender and the second the receiver.
    dlg.TargetId = 812;
    Type("!Give 1");
    EXPECT_TRUE(Receives("812 give 501 to 812 1"));
}

TEST_F(AutomationEndToEnd, AFiredTriggersCommandsReachTheServerAsTyped)
{
    std::string error;
    // The bandit, 601, is sent before the message that fires the trigger, so his id is already
    // there to be put into the commands.
    ASSERT_TRUE(server.LoadScenarioGbk(std::string(kLogin) +
                                           "room a\n  send &C=10&R=1&N=村口&I=a\n"
                                           "  send &C=11&E=1&T=601\n  send &C=17&O=601&N=山贼&I=shan zei\n"
                                           "  send &C=19&M=山贼向你冲了过来！\n",
                                       &error))
        << error;
    Open("[Setting]\nTrigerShareNum=1\n[Share_1]\nmsg=*向你冲了过来\ncmd=/kill 狠狠地;/say 看招 快走;/bow\n"
         "obj=-山贼*;;\n");
    // The bow is the last of the trigger's three commands. Once it has arrived the other two are
    // in the received list and can be read without waiting.
    EXPECT_TRUE(Receives("812 bow 601"));
    EXPECT_EQ(Sent("kill"), Strings{"812 kill 601 狠狠地"});
    // Commands are divided at ';' and not at blanks, so both words after /say stay in one line,
    // behind the target's id.
    EXPECT_EQ(Sent("say"), Strings{"812 say 601 看招 快走"});
    // A missing line gives -1, which could pass this comparison; the two checks above make sure
    // that both lines exist.
    EXPECT_LT(server.FindLine("^812 kill "), server.FindLine("^812 say "));
}

TEST_F(AutomationEndToEnd, LoopSwitchesStartAndStopTheCircle)
{
    std::string error;
    ASSERT_TRUE(server.LoadScenarioGbk(std::string(kLogin) + "room a\n  send &C=10&R=1&N=村口&I=a\n", &error))
        << error;
    ConsoleDlg& dlg = Open("[Setting]\nCircleNum=1\n[Circle_1]\ncmd=/say 转圈\ntmr=20\n");
    ASSERT_TRUE(Shows("你进入了村口。"));
    ASSERT_TRUE(SpinUntil([&] { return dlg.Player.Id == 812; }));
    Type("$c1");
    EXPECT_TRUE(engine->LoopEnabled);
    // Three rounds show that the circle repeats and was not merely run once by the switch.
    EXPECT_TRUE(SpinUntil([&] { return Sent("say").size() >= 3; }, 10000));
    EXPECT_EQ(Sent("say")[0], "812 say 0 转圈");
    Type("$c0");
    EXPECT_FALSE(engine->LoopEnabled);
    // One round may have been on its way; then the circle stays still.
    SpinUntil([] { return false; }, 300);
    // The count is taken after a first pause and compared after a second. A round that was still
    // on its way falls before the first count; a circle that went on running would raise the
    // second.
    const std::size_t stopped = Sent("say").size();
    SpinUntil([] { return false; }, 300);
    EXPECT_EQ(Sent("say").size(), stopped);
    EXPECT_FALSE(Contains(fx.OutputText(), "此功能尚未提供"));
}

TEST_F(AutomationEndToEnd, GotoStartsTheNamedTriggerAndQuickButtonsAndCapturesServeTypedCommands)
{
    std::string error;
    ASSERT_TRUE(server.LoadScenarioGbk(std::string(kLogin) + "room a\n  send &C=10&R=1&N=村口&I=a\n", &error))
        << error;
    ConsoleDlg& dlg = Open("[Setting]\nTrigerShareNum=2\nTrigerSetNum=2\n"
                           "[Share_1]\nmsg=从来不会出现的一行\ncmd=/wave\n"
                           "[Share_2]\nmsg=也不会出现的一行\ncmd=/nod 二\n"
                           "[TrigerSet_1]\nKEY=第一组\nTrigerNum=1\n[Triger1_1]\nmsg=一一\ncmd=/sit\n"
                           "[TrigerSet_2]\nKEY=第二组\nTrigerNum=2\n[Triger2_1]\nmsg=二一\ncmd=/stand\n"
                           "[Triger2_2]\nmsg=二二\ncmd=/bow 深深地\n"
                           "[QuickButton_2]\nKey=回城\nCmd=/recall 快\n");
    ASSERT_TRUE(Shows("你进入了村口。"));
    ASSERT_TRUE(SpinUntil([&] { return dlg.Player.Id == 812; }));
    // Set by hand so that the jump has a known set to leave, which PreviousSet must then hold.
    engine->CurrentSet = 0;

    Type("@goto(TRIGER2_2)");
    EXPECT_TRUE(Receives("812 bow 0 深深地"));
    // The script counts its sets from 1 and the engine from 0: TRIGER2_2 is the second trigger of
    // TrigerSet_2, so CurrentSet becomes 1. The name is found although its section is written
    // Triger2_2, so case does not matter.
    EXPECT_EQ(engine->CurrentSet, 1);
    EXPECT_EQ(engine->PreviousSet, 0);
    Type("@goto(share_2)");
    EXPECT_TRUE(Receives("812 nod 0 二"));
    // A shared trigger belongs to no set, so jumping to it leaves the current set as it was.
    EXPECT_EQ(engine->CurrentSet, 1);
    // Set 2 has only two triggers, and there is no set 0. Both jumps have to be refused, each with
    // its own message.
    Type("@goto(triger2_9)");
    Type("@goto(triger0_1)");
    // Triger2_1 holds this command, so its absence shows that the refused jump to number 9 did not
    // fall back to the first trigger of the set.
    EXPECT_EQ(Sent("stand"), Strings{});
    EXPECT_TRUE(Shows("@goto没有找到这个触发。\n@goto没有找到这个触发。"));

    // The button is found by its Key. The script has a QuickButton_2 and no QuickButton_1, so a
    // gap in the numbering must not hide it.
    Type("!click(回城)");
    EXPECT_TRUE(Receives("812 recall 0 快"));
    Type("!click(不存在)");

    // A capture typed in takes its numbers from the next printed line; once
    // removed, it takes none.
    Type("!addlist(seek,你得到了[gold]两银子)");
    // Print feeds the line to the captures without the server: the part of the text standing at
    // [gold] is stored as the string "25".
    dlg.Print("你得到了25两银子\n");
    EXPECT_EQ(dlg.Variables["gold"], "25");
    Type("!dellist(seek,你得到了[gold]两银子)");
    EXPECT_TRUE(engine->Script.SeekPatterns.empty());
    dlg.Print("你得到了30两银子\n");
    // Removing the pattern stops further captures but does not clear the variable, so it keeps 25
    // although 30 was printed.
    EXPECT_EQ(dlg.Variables["gold"], "25");
    EXPECT_FALSE(Contains(fx.OutputText(), "此功能尚未提供"));
}

// The script's hot keys: 热键 registers them, a pressed key runs its
// section's commands, a key held twice is refused with a box naming it.
TEST_F(AutomationEndToEnd, HotKeysRunTheirSectionsWhileSwitchedOn)
{
    std::string error;
    ASSERT_TRUE(server.LoadScenarioGbk("login\n  send &C=18&M=测试服&R=1&V=1.0&U=812\n", &error)) << error;
    // Sections 1 and 3 both ask for F1, so that the second registration of the same key can be
    // seen to fail.
    ConsoleDlg& dlg = Open("[Setting]\nHotKeyNum=3\n[HotKey_1]\nKey=F1\nCmd=!Text 热键一\n"
                           "[HotKey_2]\nKey=F2\nCmd=!Text 热键二;!Text 热键二之二\n"
                           "[HotKey_3]\nKey=F1\nCmd=!Text 热键三\n",
                           "[setting]\nNum=0\n");
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, 2000));
    QWindow* window = dlg.windowHandle();
    // Pressed before the keys are switched on, so nothing may run yet.
    QTest::keyClick(window, Qt::Key_F2);
    EXPECT_FALSE(Contains(fx.OutputText(), "热键二"));

    dlg.OnMenuCommand(ConsoleDlg::kMenuHotKeys);
    EXPECT_TRUE(Contains(QtText::ToGbk(dlg.windowTitle()), " <热>"));
    // Only section 3 raises a box, since section 1 already holds F1; the message gives the
    // section's number and the key's code.
    ASSERT_EQ(fx.boxes.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes.boxes[0].text, "注册热键3失败。按键为112。");
    // With the focus in the command line, the edit field must not swallow the hot key.
    dlg.CommandEdit->setFocus();
    QTest::keyClick(window, Qt::Key_F2);
    EXPECT_TRUE(Contains(fx.OutputText(), "热键二\n热键二之二\n"));
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_TRUE(Contains(fx.OutputText(), "热键一\n"));
    EXPECT_FALSE(Contains(fx.OutputText(), "热键三"));

    dlg.OnMenuCommand(ConsoleDlg::kMenuHotKeys);
    EXPECT_FALSE(Contains(QtText::ToGbk(dlg.windowTitle()), " <热>"));
    // The output still holds the text from the earlier F2 press. This marker lets the check look
    // only at what was printed after the keys were switched off.
    dlg.Print("分隔\n");
    QTest::keyClick(window, Qt::Key_F2);
    const std::string out = fx.OutputText();
    EXPECT_FALSE(Contains(out.substr(out.find("分隔")), "热键二"));
}

// 打开脚本 loads the chosen file, a cancelled dialog changes nothing, a file
// that cannot be read leaves no script; 重载脚本 reads the file again;
// 获取名字ID writes the placeholders, not the character's name.
TEST_F(AutomationEndToEnd, TheScriptMenuOpensReloadsAndNamesTheScript)
{
    std::string error;
    ASSERT_TRUE(server.LoadScenarioGbk("login\n  send &C=18&M=测试服&R=1&V=1.0&U=812\n", &error)) << error;
    ConsoleDlg& dlg = Open("[Setting]\n");
    const std::string other = TextCodec::Utf8ToGbk(fx.folder.File("other.ini"));
    TempFolder::Write(fx.folder.File("other.ini"), "[Setting]\nHotKeyNum=1\n[HotKey_1]\nKey=F1\nCmd=!Text 一\n");
    std::string answer;
    // Captured by reference: assigning to answer changes what the next call returns, and the empty
    // string it starts with stands for a cancelled dialog.
    dlg.ChooseScriptFile = [&] { return answer; };

    dlg.OnMenuCommand(ConsoleDlg::kMenuOpenScript);
    EXPECT_NE(dlg.ScriptPath, other);
    EXPECT_TRUE(engine->Script.HotKeys.empty());

    answer = other;
    // An arbitrary set number, there to show that opening a script resets it; the reload below
    // starts from 4 and must keep it.
    engine->CurrentSet = 3;
    dlg.OnMenuCommand(ConsoleDlg::kMenuOpenScript);
    EXPECT_EQ(dlg.ScriptPath, other);
    EXPECT_EQ(dlg.Variables["_脚本"], other);
    EXPECT_EQ(engine->Script.HotKeys.size(), 1u);
    EXPECT_EQ(engine->CurrentSet, ConsoleAutomation::kNoSet);
    EXPECT_TRUE(Contains(fx.OutputText(), "【系统】脚本读取完毕。耗时"));
    // Qt counts the closing paragraph separator as a character, so the last cursor position is one
    // less than the count: the view has to follow the new text to its end.
    EXPECT_EQ(dlg.Output->textCursor().position(), dlg.Output->document()->characterCount() - 1);

    // The file changes on disk while its script is loaded. Going from one hot key to two proves
    // that the reload reads it again.
    TempFolder::Write(fx.folder.File("other.ini"),
                      "[Setting]\nHotKeyNum=2\n[HotKey_1]\nKey=F1\nCmd=!Text 一\n[HotKey_2]\nKey=F2\nCmd=!Text 二\n");
    engine->CurrentSet = 4;
    dlg.OnMenuCommand(ConsoleDlg::kMenuReloadScript);
    EXPECT_EQ(engine->Script.HotKeys.size(), 2u);
    EXPECT_EQ(engine->CurrentSet, 4);
    EXPECT_EQ(dlg.Variables["_脚本"], other);

    // The first round answers no and must leave the file untouched; the second answers yes and
    // writes the placeholders.
    fx.boxes.confirmAnswer = false;
    dlg.OnMenuCommand(ConsoleDlg::kMenuTakeNameId);
    ASSERT_EQ(fx.boxes.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes.boxes[0].text, "Name=" + dlg.Player.Name + "\nID=" + dlg.Player.IdText + "\n确认使用?");
    EXPECT_EQ(fx.boxes.boxes[0].caption, "确认");
    EXPECT_FALSE(Contains(TempFolder::Read(fx.folder.File("other.ini")), "$Name"));
    fx.boxes.confirmAnswer = true;
    dlg.OnMenuCommand(ConsoleDlg::kMenuTakeNameId);
    const std::string written = TempFolder::Read(fx.folder.File("other.ini"));
    EXPECT_TRUE(Contains(written, "Name=$Name")) << written;
    EXPECT_TRUE(Contains(written, "ID=$ID")) << written;

    // No file of this name was written. A failed open does not fall back to the script loaded
    // before: the variable, the dialog's path and the profile's path are all emptied.
    const std::string missing = TextCodec::Utf8ToGbk(fx.folder.File("无此脚本.ini"));
    answer = missing;
    dlg.OnMenuCommand(ConsoleDlg::kMenuOpenScript);
    EXPECT_TRUE(Contains(fx.OutputText(), "【系统】脚本文件不存在或不能读取。\n"));
    EXPECT_EQ(dlg.Variables["_脚本"], "");
    EXPECT_EQ(dlg.ScriptPath, "");
    EXPECT_EQ(fx.profile.ScriptPath, "");
    // The confirmations from above are still recorded and would spoil the count below.
    fx.boxes.boxes.clear();
    dlg.OnMenuCommand(ConsoleDlg::kMenuTakeNameId);
    ASSERT_EQ(fx.boxes.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes.boxes[0].text, "请先打开脚本");
}

// 编辑脚本 hands each file of the script to the user's editor as one argument.
TEST_F(AutomationEndToEnd, EditScriptStartsTheUsersEditorOnEachFile)
{
    std::string error;
    ASSERT_TRUE(server.LoadScenarioGbk("login\n  send &C=18&M=测试服&R=1&V=1.0&U=812\n", &error)) << error;
    const std::string got = fx.folder.File("edited.txt");
    const std::string editor = fx.folder.File("editor.sh");
    TempFolder::Write(editor, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + got + "'\n");
    ::chmod(editor.c_str(), 0700);
    // The blank in this name is what would break a path that was not passed as a single argument.
    TempFolder::Write(fx.folder.File("shared part.ini"), "[Setting]\n");
    ConsoleDlg& dlg = Open("[Setting]\nsharescript=shared part.ini\n", "[setting]\nNum=0\n");
    ::setenv("VISUAL", editor.c_str(), 1);
    // The variable is set only around this call, because the environment is shared with the tests
    // that run later in the same process.
    dlg.OnMenuCommand(ConsoleDlg::kMenuEditScript);
    ::unsetenv("VISUAL");
    const std::vector<std::string> files = dlg.Engine->ScriptFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(Contains(files[1], "shared part.ini"));
    std::string expected;
    for (const std::string& file : files)
        expected += "1|" + file + "|";
    std::string seen;
    ASSERT_TRUE(SpinUntil([&] {
        std::ifstream in(got);
        seen.assign(std::istreambuf_iterator<char>(in), {});
        // The editors run as separate processes, so their file is read again until it has the full
        // length. Equal length at the end, with both entries present, rules out an additional run
        // or argument.
        return seen.size() >= expected.size();
    }, 10000)) << seen;
    // The two editors may start in either order.
    for (const std::string& file : files)
        EXPECT_TRUE(Contains(seen, "1|" + file + "|")) << seen;
    EXPECT_EQ(seen.size(), expected.size());
}

// A script named by a relative path chains to files whose names begin with
// '+' and '-': the editor gets each by its absolute path, never a name it
// could read as one of its options.
TEST_F(AutomationEndToEnd, EditScriptNamesEachFileByItsAbsolutePath)
{
    std::string error;
    ASSERT_TRUE(server.LoadScenarioGbk("login\n  send &C=18&M=测试服&R=1&V=1.0&U=812\n", &error)) << error;
    // Makes a chain of three files: script.ini names +c.ini, which names -d.ini.
    TempFolder::Write(fx.folder.File("+c.ini"), "[Setting]\nsharescript=-d.ini\n");
    TempFolder::Write(fx.folder.File("-d.ini"), "[Setting]\n");
    ConsoleDlg& dlg = Open("[Setting]\nsharescript=+c.ini\n");
    struct Started {
        std::string program;
        Strings arguments;
    };
    std::vector<Started> started;
    // Records each start in place of launching a program, so the arguments can be compared
    // directly and without waiting.
    dlg.StartProgram = [&](const std::string& program, const Strings& arguments) {
        started.push_back({program, arguments});
    };
    // The working folder belongs to the whole process. Nothing may ASSERT until it is restored,
    // since a failing ASSERT leaves the test at once; that is why the load result is stored and
    // checked only afterwards.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(fx.folder.Path());
    const bool loaded = dlg.LoadScriptCommand("script.ini");
    const char* visual = std::getenv("VISUAL");
    // Copied because the text getenv points to may change with the next setenv; after that the
    // pointer serves only to tell whether the variable was set.
    const std::string oldVisual = visual ? visual : "";
    ::setenv("VISUAL", "myeditor --wait", 1);
    dlg.OnMenuCommand(ConsoleDlg::kMenuEditScript);
    if (visual)
        ::setenv("VISUAL", oldVisual.c_str(), 1);
    else
        ::unsetenv("VISUAL");
    std::filesystem::current_path(before);
    ASSERT_TRUE(loaded);
    // Links in the folder's path are resolved here, as they are in the path the system reports for
    // the working folder.
    const std::string folder = std::filesystem::canonical(fx.folder.Path()).string();
    ASSERT_EQ(started.size(), 3u);
    const Strings names = {"script.ini", "+c.ini", "-d.ini"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(started[i].program, "myeditor");
        // VISUAL may carry options: "myeditor --wait" is divided into the program and a first
        // argument, and the file follows as the last one.
        EXPECT_EQ(started[i].arguments, (Strings{"--wait", folder + "/" + names[i]}));
    }
}

} // namespace

}  // namespace pellor
