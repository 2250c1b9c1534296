// The help pages and the alarm as the console shows them: typed commands,
// the time box on the console's clock and each way the alarm ends.
#include "pellor/console/tests/ConsoleTestSupport.h"
#include "pellor/automation/alarm/Alarm.h"
#include "platform/audio/tests/SoundFiles.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <chrono>
#include <thread>

namespace pellor {
using namespace ::platform;

namespace {

// Runs the console on a clock the test moves by hand, so an alarm of several seconds passes
// without waiting. Type goes through the command line's own return signal, as a user's input does.
class HelpAlarmConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConsoleDlg& dlg = fx.Open();
        // The timers started by Open are stopped; from here the tests deliver ticks themselves
        // through OnTimer.
        dlg.Timers().KillAll();
        dlg.SetClocks({[this] { return counterNs; }, nullptr});
    }
    ConsoleDlg& Dlg() { return *fx.dialog; }
    void Type(const std::string& line)
    {
        Dlg().CommandEdit->setText(QtText::FromGbk(line));
        emit Dlg().CommandEdit->returnPressed();
    }
    std::string TimeBox() { return QtText::ToGbk(Dlg().TimeEdit->text()); }
    // Timer 998 fires every 20 ms of the console's clock while it runs.
    void RunAlarm(int ms)
    {
        // ms is only an upper bound: the loop also ends once the alarm has stopped its timer. The
        // clock moves before each tick, 20'000'000 ns being the 20 ms of one interval.
        for (int t = 0; t < ms && Dlg().Timers().IsActive(Alarm::kTimerId); t += 20) {
            counterNs += 20'000'000;
            Dlg().OnTimer(Alarm::kTimerId);
        }
    }

    ConsoleFixture fx;
    int64_t counterNs = 5'000'000'000'000;
};

TEST_F(HelpAlarmConsole, HelpPagesArePrintedLikeOtherLines)
{
    Type("help");
    const std::string contents = fx.OutputText();
    EXPECT_TRUE(Contains(contents, "欢迎查阅帮助文档,本帮助文档分n页,输入help n查询。\n目录：\n第1页:感叹号!开头的命令\n"))
        << contents;
    // Colour codes are rendered, not shown.
    EXPECT_FALSE(Contains(contents, "$YEL"));
    Type("help 3");
    EXPECT_TRUE(Contains(fx.OutputText(), "get\t\t从容器中拿出东西\ngive\t\t给东西\n"));
    Type("help !LOADROOM");
    EXPECT_TRUE(Contains(fx.OutputText(), "\n关于命令!LOADROOM的帮助:\n命令!LOADROOM：载入路径文件。\n"));
    Type("help 0");
    EXPECT_TRUE(Contains(fx.OutputText(), "暂时没有关于命令0的帮助信息。\n"));
    Type("help 6");
    EXPECT_TRUE(Contains(fx.OutputText(), "没有内容了...\n"));
    // Triggers see the help lines too.
    bool seen = false;
    for (const std::string& line : fx.automation->matched)
        seen = seen || Contains(line, "从容器中拿出东西");
    EXPECT_TRUE(seen);
}

TEST_F(HelpAlarmConsole, AlarmCountsDownInTheTimeBoxAndPrints)
{
    Type("!alarm 1.5,-A");
    EXPECT_EQ(Dlg().Timers().Interval(Alarm::kTimerId), 20);
    Type("!Text [_alarm]");
    EXPECT_TRUE(Contains(fx.OutputText(), "1.5\n")) << fx.OutputText();
    RunAlarm(20);
    // One tick of 20 ms has passed: 1.50 s less 0.02 s leaves 1.48 s.
    EXPECT_EQ(TimeBox(), "0:01.48\"");
    // Far more than the 1.48 s left, so the loop ends when the alarm stops its own timer.
    RunAlarm(5000);
    EXPECT_EQ(TimeBox(), "0:00.00\"");
    EXPECT_FALSE(Dlg().Timers().IsActive(Alarm::kTimerId));
    EXPECT_TRUE(Contains(fx.OutputText(), "闹钟提醒：时间到！\n"));
    Type("!Text [_alarm]");
    EXPECT_TRUE(Contains(fx.OutputText(), "0.0\n"));
}

TEST_F(HelpAlarmConsole, AlarmEndsWithABoxOrATipOrNothing)
{
    Type("!alarm 0,+M");
    // An alarm of 0 seconds still needs a tick to end; 40 ms allows two at most.
    RunAlarm(40);
    EXPECT_EQ(TimeBox(), "0:00.00\"");
    ASSERT_EQ(fx.boxes.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes.boxes[0].text, "时间到");
    EXPECT_EQ(fx.boxes.boxes[0].caption, "闹钟提醒");
    EXPECT_TRUE(fx.boxes.boxes[0].topmost);

    // Without the part after the comma the command is refused and no timer starts.
    Type("!alarm 10");
    EXPECT_TRUE(Contains(fx.OutputText(), "!Alarm错误。\n"));
    EXPECT_FALSE(Dlg().Timers().IsActive(Alarm::kTimerId));

    // A sign with no letter ends the alarm silently, so the box count stays at the 1 from the
    // first alarm.
    Type("!alarm 1,-");
    RunAlarm(2000);
    EXPECT_EQ(fx.boxes.boxes.size(), 1u);
    EXPECT_FALSE(Dlg().Timers().IsActive(Alarm::kTimerId));
}

TEST_F(HelpAlarmConsole, TheTuneIsPlayedOnTheSoundOutput)
{
    const std::string out = SoundFiles::OpenAlOutput();
    Type("!alarm 0,-S");
    // A single tick is enough to end an alarm of 0 seconds and start the tune.
    RunAlarm(20);
    // The wave output mixes in real time: let the tune play out (bounded).
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Dlg().DestroyWindow();
    // The peak is read back from the output file; silence would stay near 0.
    EXPECT_GT(SoundFiles::Peak(out), 2000);
}

} // namespace

}  // namespace pellor
