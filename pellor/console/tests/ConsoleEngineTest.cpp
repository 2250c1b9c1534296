/*
 * Runs the console with its engine on a small script and records the commands the engine hands
 * over instead of carrying them out. A test calls Open first, which writes the script and login
 * files, builds the window and puts the recorder in place before the script is loaded. Button
 * clicks and printed lines then pass through the engine to that recorder, and the tests compare
 * the list. A mutex guards the list, so read it through Commands.
 */
#include "pellor/console/ConsoleEngine.h"
#include "pellor/console/QuickButton.h"
#include "pellor/console/tests/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <mutex>

namespace pellor {

namespace {

using Strings = std::vector<std::string>;

class ConsoleWithEngine : public ::testing::Test {
public:
    void Open(const std::string& script)
    {
        TestApp();
        scriptPath = fixture.folder.File("script.ini");
        TempFolder::Write(scriptPath, script);
        // The login file names the script and turns triggers on. The path is written in GBK like
        // the rest of the file.
        TempFolder::Write(fixture.profilePath, "[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n脚本=" +
                                                   TextCodec::Utf8ToGbk(scriptPath) + "\n触发=开\n");
        fixture.profile.Load();
        fixture.dialog = std::make_unique<ConsoleDlg>();
        ConsoleDlg& dlg = *fixture.dialog;
        dlg.Profile = &fixture.profile;
        dlg.SetMessageBoxes(&fixture.boxes);
        // Has to come before OnInitDialog, after which the engine is expected to exist.
        dlg.SetEngineFactory(ConsoleEngine::Factory());
        dlg.OnInitDialog();
        engine = dynamic_cast<ConsoleEngine*>(dlg.Engine.get());
        ASSERT_NE(engine, nullptr);
        // Notes each command with its delay, as in "/bow@0", and returns 1 as if it had run.
        engine->ConsoleHost().Interpreter = [this](const std::string& command, int delay) {
            std::lock_guard lock(mutex);
            commands.push_back(command + "@" + std::to_string(delay));
            return 1;
        };
        // The two timer steps are called by hand, so the script is loaded when Open returns.
        dlg.OnTimer(ConsoleDlg::kTimerRoomFile);
        dlg.OnTimer(ConsoleDlg::kTimerScript);
        dlg.Timers().KillAll(); // no connection attempt
    }
    Strings Commands()
    {
        std::lock_guard lock(mutex);
        return commands;
    }
    QuickButton& Button(int i) { return *dynamic_cast<QuickButton*>(fixture.dialog->QuickButtons[i]); }

    ConsoleFixture fixture;
    std::string scriptPath;
    ConsoleEngine* engine = nullptr;
    std::mutex mutex;
    Strings commands;
};

// Records count from 1 and buttons from 0. Record 2 is left out, so Button(1) stays empty, and
// record 4 has commands but no caption.
const char* const kScript =
    "[Setting]\nTrigerShareNum=1\n[Share_1]\nmsg=你好*\ncmd=/bow;/smile\n"
    "[QuickButton_1]\nKey=回城\nCmd=!a;!b\n[QuickButton_3]\nKey=打坐\nCmd=/exercise\n[QuickButton_4]\nCmd=/nocaption\n";

TEST_F(ConsoleWithEngine, QuickButtonsTakeTheScriptsRecordsAndRunThem)
{
    Open(kScript);
    EXPECT_EQ(QtText::ToGbk(Button(0).text()), "回城");
    EXPECT_EQ(QtText::ToGbk(Button(2).text()), "打坐");
    EXPECT_TRUE(Button(1).text().isEmpty());
    Strings pressed;
    for (QPushButton* b : fixture.dialog->QuickButtons)
        dynamic_cast<QuickButton*>(b)->Pressed = [&](int id) { pressed.push_back(std::to_string(id)); };
    Button(0).click();
    Button(1).click(); // no commands: still pressed
    Button(3).click(); // no caption: still clickable
    // Button(1) adds no command, yet it appears among the pressed ids, which are 2000 plus the
    // index.
    EXPECT_EQ(Commands(), (Strings{"!a@0", "!b@0", "/nocaption@0"}));
    EXPECT_EQ(pressed, (Strings{"2000", "2001", "2003"}));

    // A picture of the buttons to look at.
    QWidget* parent = fixture.dialog.get();
    parent->resize(801, 601);
    const QRect area(640, 0, 161, 100);
    const QImage shot = parent->grab(area).toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(std::string(SUITE_BUILD_DIR) + "/quick_buttons.png"));
}

TEST(QuickButton, WithoutAnEngineAClickOnlyTellsTheConsole)
{
    TestApp();
    QuickButton button;
    // The object name is the button's id: Pressed receives it as the number 2005.
    button.setObjectName("2005");
    CommandRecord record;
    record.Msg = "回城";
    record.Cmd = {"/recall"};
    button.SetRecord(record);
    int pressed = 0;
    button.Pressed = [&](int id) { pressed = id; };
    button.click();
    EXPECT_EQ(pressed, 2005);
    EXPECT_EQ(QtText::ToGbk(button.text()), "回城");
}

TEST_F(ConsoleWithEngine, APrintedLineFiresATriggerThatRunsThroughTheWindow)
{
    Open(kScript);
    fixture.dialog->Print("你好，少侠。\n");
    // The commands may arrive after Print returns, so the test waits for two before comparing.
    EXPECT_TRUE(SpinUntil([&] { return Commands().size() >= 2; }));
    EXPECT_EQ(Commands(), (Strings{"/bow@0", "/smile@0"}));
}

TEST_F(ConsoleWithEngine, ABadPatternIsPrintedAndTheScriptLoads)
{
    // The first pattern has an unclosed bracket, and the message quotes it without the leading R.
    // The second record must still load and fire.
    Open("[Setting]\nTrigerShareNum=2\n[Share_1]\nmsg=R(坏\n[Share_2]\nmsg=好\ncmd=/ok\n");
    const std::string out = fixture.OutputText();
    EXPECT_NE(out.find("【系统】脚本[Share_1]的模式无法使用：(坏"), std::string::npos);
    EXPECT_NE(out.find("【系统】脚本读取完毕。"), std::string::npos);
    fixture.dialog->Print("好\n");
    EXPECT_TRUE(SpinUntil([&] { return !Commands().empty(); }));
}

} // namespace

}  // namespace pellor
