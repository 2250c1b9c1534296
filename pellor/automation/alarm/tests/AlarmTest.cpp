/*
 * Drives an Alarm through a fake console whose clock moves only when a test moves it, so
 * countdowns of any length run without waiting. Each test sends a command, steps the clock in
 * timer ticks and then compares the recorded time texts and announcements. The host is declared
 * before the alarm in each test, because the alarm keeps a reference to it and must be destroyed
 * first.
 */
#include "pellor/automation/alarm/Alarm.h"
#include "pellor/automation/alarm/AlarmHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellor {

namespace {

class FakeAlarmHost : public AlarmHost {
public:
    int64_t now = 0;
    bool timerOn = false;
    int interval = 0;
    std::vector<std::string> shown;
    // One list for all kinds of announcement, each with its own prefix, so a comparison also
    // catches an extra or misrouted one.
    std::vector<std::string> events;

    int64_t NowMs() override { return now; }
    void StartTimer(int intervalMs) override
    {
        timerOn = true;
        interval = intervalMs;
    }
    void StopTimer() override { timerOn = false; }
    void ShowTime(const std::string& text) override { shown.push_back(text); }
    void ShowMessageBox(const std::string& text, const std::string& caption) override
    {
        events.push_back("box:" + caption + ":" + text);
    }
    void RunCommand(const std::string& command) override { events.push_back("run:" + command); }
    void Print(const std::string& text) override { events.push_back("print:" + text); }
    void PlayTune() override { events.push_back("tune"); }

    // Steps the clock by the timer's interval and fires it, while it runs.
    void RunFor(Alarm& alarm, int64_t ms)
    {
        // The clock stops with the timer, so a generous span does not overshoot: after an alarm of
        // 1 s, RunFor 2000 leaves the clock at 1000 ms.
        for (const int64_t end = now + ms; timerOn && now < end;) {
            now += interval;
            alarm.OnTimer();
        }
    }
};

TEST(Alarm, FormatsMinutesSecondsAndHundredths)
{
    EXPECT_EQ(Alarm::FormatAlarmTime(65300), "1:05.30\"");
    EXPECT_EQ(Alarm::FormatAlarmTime(0), "0:00.00\"");
    // Hundredths are cut, not rounded: 1509 ms gives 1.50.
    EXPECT_EQ(Alarm::FormatAlarmTime(1509), "0:01.50\"");
    // Minutes run on past 59; there is no hours field.
    EXPECT_EQ(Alarm::FormatAlarmTime(3600000), "60:00.00\"");
}

struct EndCase {
    const char* command;
    std::vector<std::string> events;
};

TEST(Alarm, EachKindAnnouncesTheEnd)
{
    const std::vector<EndCase> cases = {
        {"!alarm 0,+M", {"box:闹钟提醒:时间到"}},
        {"!alarm 1,-T", {"run:!Tip 时间到"}},
        {"!alarm 1,-S", {"tune"}},
        {"!alarm 1,-A", {"print:$YEL闹钟提醒：时间到！\n"}},
        {"!alarm 1,-", {}},
        {"!alarm 1,+x", {}},
        {"!alarm abc,-A", {"print:$YEL闹钟提醒：时间到！\n"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.command);
        FakeAlarmHost host;
        Alarm alarm(host);
        ASSERT_TRUE(alarm.Command(c.command));
        // Holds for 0 seconds as well: the end comes with a tick, not inside Command.
        EXPECT_TRUE(alarm.IsRunning());
        EXPECT_EQ(host.interval, Alarm::kIntervalMs);
        host.RunFor(alarm, 2000);
        EXPECT_FALSE(host.timerOn);
        EXPECT_FALSE(alarm.IsRunning());
        EXPECT_EQ(host.events, c.events);
    }
}

TEST(Alarm, ShowsElapsedOrLeftAndStopsAtDue)
{
    FakeAlarmHost host;
    Alarm alarm(host);
    ASSERT_TRUE(alarm.Command("!alarm 1.5,-A"));
    host.RunFor(alarm, 20);
    EXPECT_EQ(host.shown.back(), "0:01.48\"");
    EXPECT_NEAR(alarm.SecondsLeft(), 1.48, 1e-9);
    host.RunFor(alarm, 5000);
    EXPECT_EQ(host.shown.back(), "0:00.00\"");
    // 1500 ms in ticks of 20 ms make 75 texts, one from the first RunFor and 74 from the second.
    EXPECT_EQ(host.shown.size(), 75u);
    EXPECT_EQ(alarm.SecondsLeft(), 0.0);

    host.shown.clear();
    ASSERT_TRUE(alarm.Command("!alarm 90,+M"));
    host.RunFor(alarm, 100000);
    // Sign '+' counts up from the start of this alarm, although the clock already stands at 1500
    // ms.
    EXPECT_EQ(host.shown.front(), "0:00.02\"");
    EXPECT_EQ(host.shown.back(), "1:30.00\"");
}

TEST(Alarm, ARestartReplacesTheRunningAlarm)
{
    FakeAlarmHost host;
    Alarm alarm(host);
    ASSERT_TRUE(alarm.Command("!alarm 1,-M"));
    host.RunFor(alarm, 500);
    ASSERT_TRUE(alarm.Command("!alarm 2,-A"));
    host.RunFor(alarm, 1000);
    // The first alarm was due at 1000 ms and the clock is now at 1500; the second is due at 2500.
    EXPECT_TRUE(host.events.empty());
    host.RunFor(alarm, 5000);
    EXPECT_EQ(host.events, std::vector<std::string>{"print:$YEL闹钟提醒：时间到！\n"});
}

TEST(Alarm, ACommandWithoutCommaIsRefused)
{
    FakeAlarmHost host;
    Alarm alarm(host);
    EXPECT_FALSE(alarm.Command("!alarm 10"));
    EXPECT_EQ(host.events, std::vector<std::string>{"print:!Alarm错误。\n"});
    EXPECT_FALSE(alarm.IsRunning());
    EXPECT_FALSE(host.timerOn);
}

// A 32-bit tick count wraps after 49.7 days; the alarm's clock does not.
TEST(Alarm, ACountdownAcrossTheThirtyTwoBitWrapEndsOnTime)
{
    FakeAlarmHost host;
    // The start is 500 ms below the 32-bit limit, so the due time lies beyond it.
    host.now = int64_t(UINT32_MAX) - 500;
    Alarm alarm(host);
    ASSERT_TRUE(alarm.Command("!alarm 1,-A"));
    host.RunFor(alarm, 980);
    EXPECT_TRUE(alarm.IsRunning());
    EXPECT_EQ(host.shown.back(), "0:00.02\"");
    host.RunFor(alarm, 20);
    EXPECT_FALSE(alarm.IsRunning());
    EXPECT_EQ(host.events.size(), 1u);
}

} // namespace

}  // namespace pellor
