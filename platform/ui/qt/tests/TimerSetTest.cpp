#include "platform/ui/qt/TimerSet.h"

#include "platform/ui/qt/tests/TestApp.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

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
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(fired.size(), seen);
}

TEST(TimerSet, IdsAreIndependentAndRestartTakesTheNewPeriod)
{
    TestApp();
    std::vector<int> fired;
    TimerSet timers([&](int id) {
        fired.push_back(id);
        if (id == 1314)
            timers.Kill(1314); // one-shot users kill themselves first
    });
    timers.Start(1312, 60000);
    timers.Start(1314, 1);
    ASSERT_TRUE(SpinUntil([&] { return !fired.empty(); }));
    SpinUntil([] { return false; }, 30);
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
