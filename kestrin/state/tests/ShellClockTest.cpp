/*
 * Drives two timers by hand, with no real waiting: ReconnectCountdown moves one step per Tick, and
 * EnterWorldWait compares the millisecond time given to Poll with the one given to Start. Both
 * report their outcome once and are idle until started again.
 */
#include "kestrin/state/EnterWorldWait.h"
#include "kestrin/state/ReconnectCountdown.h"

#include <gtest/gtest.h>

namespace kestrin {

namespace {

TEST(ReconnectCountdownTest, ConnectsOnTheThirtiethTickOnlyWhenTheLinkIsIdle)
{
    struct Case {
        const char* name;
        bool closing;
        bool busy;
        bool connects;
    };
    const Case cases[] = {
        {"idle link", false, false, true},
        {"already connected or connecting", false, true, false},
        {"closing", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReconnectCountdown r;
        r.Start();
        int connects = 0, ticks = 0;
        for (; ticks < 29; ++ticks)
            connects += r.Tick(false, false);
        EXPECT_EQ(connects, 0);
        EXPECT_TRUE(r.Running());
        // The thirtieth tick ends the countdown even when closing or a busy link prevents the
        // connect, so it is not retried on a later tick.
        EXPECT_EQ(r.Tick(c.closing, c.busy), c.connects);
        EXPECT_FALSE(r.Running());
        EXPECT_FALSE(r.Tick(false, false));
    }
}

TEST(ReconnectCountdownTest, StartAgainBeginsFromOne)
{
    ReconnectCountdown r;
    r.Start();
    for (int i = 0; i < 20; ++i)
        r.Tick(false, false);
    // Restarting after 20 ticks must drop them: the connect comes 30 ticks from here, not 10.
    r.Start();
    EXPECT_EQ(r.Count(), 1);
    for (int i = 0; i < 29; ++i)
        EXPECT_FALSE(r.Tick(false, false));
    EXPECT_TRUE(r.Tick(false, false));
    r.Start();
    r.Reset();
    EXPECT_FALSE(r.Tick(false, false));
}

TEST(EnterWorldWaitTest, EndsOnceEitherWay)
{
    using R = EnterWorldWait::Result;
    EnterWorldWait w;
    EXPECT_EQ(w.Poll(0, true), R::Idle);
    // The counter wraps 256 ms after this start, so elapsed time has to come from unsigned
    // subtraction; comparing against a stored deadline would go wrong.
    w.Start(0xFFFFFF00u); // across the wrap of the millisecond counter
    EXPECT_EQ(w.Poll(0xFFFFFF00u + 24999u, false), R::Waiting);
    EXPECT_EQ(w.Poll(0xFFFFFF00u + 25000u, false), R::TimedOut);
    EXPECT_EQ(w.Poll(0xFFFFFF00u + 26000u, true), R::Idle);
    w.Start(100);
    EXPECT_EQ(w.Poll(200, true), R::Entered);
    EXPECT_FALSE(w.Running());
}

} // namespace

}  // namespace kestrin
