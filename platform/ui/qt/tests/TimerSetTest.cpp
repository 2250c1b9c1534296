/*
 * Drives TimerSet through a real event loop and records each callback in a vector. Timers fire
 * only while SpinUntil processes events, so the vectors need no lock. The tests cover repetition,
 * killing, restarting with another period and the promise that no timer comes early.
 */
#include "platform/ui/qt/TimerSet.h"

#include "platform/ui/qt/tests/TestApp.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform {

TEST(TimerSet, RepeatsUntilKilledAndReportsItsPeriod)
{
    TestApp();
    std::vector<int> fired;
    TimerSet timers([&](int id) { fired.push_back(id); });
    timers.Start(10, 5);
    EXPECT_TRUE(timers.IsActive(10));
    EXPECT_EQ(timers.Interval(10), 5);
    ASSERT_TRUE(SpinUntil([&] { return fired.size() >= 3; }));
    timers.Kill(10);
    EXPECT_FALSE(timers.IsActive(10));
    EXPECT_EQ(timers.Interval(10), -1);
    const std::size_t seen = fired.size();
    // The condition never holds, so this just runs the loop for 50 ms, ten periods of 5 ms in
    // which a live timer would show itself.
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(fired.size(), seen);
}

TEST(TimerSet, IdsAreIndependentAndRestartTakesTheNewPeriod)
{
    TestApp();
    std::vector<int> fired;
    TimerSet timers([&](int id) {
        fired.push_back(id);
        // Kills the timer from inside its own callback, which TimerSet must allow.
        if (id == 1314)
            timers.Kill(1314); // one-shot users kill themselves first
    });
    // A minute is far beyond the test's run, so this id stays silent until it is restarted below.
    timers.Start(1312, 60000);
    timers.Start(1314, 1);
    ASSERT_TRUE(SpinUntil([&] { return !fired.empty(); }));
    SpinUntil([] { return false; }, 30);
    // The 1 ms timer had some 30 ms to repeat; a single entry shows that the kill held.
    EXPECT_EQ(fired, std::vector<int>{1314});
    EXPECT_TRUE(timers.IsActive(1312));
    timers.Start(1312, 2);
    EXPECT_EQ(timers.Interval(1312), 2);
    ASSERT_TRUE(SpinUntil([&] { return fired.size() >= 2; }));
    EXPECT_EQ(fired.back(), 1312);
    timers.KillAll();
    EXPECT_FALSE(timers.IsActive(1312));
    EXPECT_EQ(timers.Interval(99), -1);
}

TEST(TimerSet, ATimerNeverFiresBeforeItsPeriod)
{
    // A coarse timer may come up to 5% early: the 15-second reconnect would
    // come after 14.25 s. Shorter periods show the same, in bounded time;
    // both the one-shot use and the repeating one.
    TestApp();
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> fired;
    // Captured by reference, so clearing it later turns the same callback from one-shot to
    // repeating.
    bool oneShot = true;
    TimerSet timers([&](int id) {
        fired.push_back(Clock::now());
        if (oneShot)
            timers.Kill(id);
    });
    for (const int periodMs : {47, 83, 120, 161, 199, 233}) {
        SCOPED_TRACE("one-shot of " + std::to_string(periodMs) + " ms");
        fired.clear();
        // Taken before Start, so the measured time can exceed the timer's own wait but not fall
        // short of it.
        const Clock::time_point start = Clock::now();
        timers.Start(1312, periodMs);
        ASSERT_TRUE(SpinUntil([&] { return !fired.empty(); }));
        EXPECT_GE(fired[0] - start, std::chrono::milliseconds(periodMs));
    }
    oneShot = false;
    fired.clear();
    const int periodMs = 110;
    const Clock::time_point start = Clock::now();
    timers.Start(10, periodMs);
    ASSERT_TRUE(SpinUntil([&] { return fired.size() >= 6; }));
    timers.KillAll();
    for (std::size_t k = 0; k < fired.size(); ++k) {
        SCOPED_TRACE("repeat " + std::to_string(k + 1));
        // Measured from the start, not from the previous firing, so small early steps cannot add
        // up: the third firing (k = 2) may not come before 330 ms.
        EXPECT_GE(fired[k] - start, std::chrono::milliseconds(periodMs * int(k + 1)));
    }
    // The reconnect's own period runs on the same kind of timer.
    timers.Start(1312, 15000);
    const QList<QTimer*> made = timers.findChildren<QTimer*>();
    ASSERT_FALSE(made.isEmpty());
    for (const QTimer* timer : made)
        EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    timers.KillAll();
}

}  // namespace platform
