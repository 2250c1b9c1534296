/*
 * Keeps a virtual time that stands still until a test moves it. A waiting engine thread lists a
 * Waiter and sleeps until ReleaseLocked marks it; the test side compares unreleased waiters with
 * entered threads to see whether all rest. One mutex guards this state, and one condition variable
 * wakes both sides.
 */
#include "pellor/automation/engine/tests/ManualEngineClock.h"

#include <chrono>

namespace pellor {

int64_t ManualEngineClock::NowMs() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualEngineClock::WaitUntil(int64_t deadlineMs, const WakeTest& wake)
{
    std::unique_lock lock(mutex_);
    // Wake tests run with mutex_ held, so they must not call back into this clock.
    if (wake && wake())
        return true;
    if (now_ >= deadlineMs)
        return false;
    Waiter w{deadlineMs, &wake};
    waiters_.push_back(&w);
    changed_.notify_all();
    changed_.wait(lock, [&] { return w.released; });
    waiters_.remove(&w);
    // Asked again, so that a wait ended by its deadline alone returns false.
    return wake && wake();
}

void ManualEngineClock::ReleaseLocked()
{
    for (Waiter* w : waiters_)
        if (!w->released && (now_ >= w->deadline || (*w->wake && (*w->wake)())))
            w->released = true;
    changed_.notify_all();
}

void ManualEngineClock::Notify()
{
    std::lock_guard lock(mutex_);
    ReleaseLocked();
}

void ManualEngineClock::ThreadEnter()
{
    std::lock_guard lock(mutex_);
    ++threads_;
}

void ManualEngineClock::ThreadLeave()
{
    std::lock_guard lock(mutex_);
    --threads_;
    changed_.notify_all();
}

bool ManualEngineClock::SettleLocked(std::unique_lock<std::mutex>& lock)
{
    auto resting = [&] {
        int waiting = 0;
        for (Waiter* w : waiters_)
            if (!w->released)
                ++waiting;
        // A released waiter no longer counts: its thread is about to run.
        return waiting >= threads_;
    };
    return changed_.wait_for(lock, std::chrono::seconds(10), resting);
}

bool ManualEngineClock::Settle()
{
    std::unique_lock lock(mutex_);
    // Wake tests may have turned true without a Notify (a thread that
    // changed state and went on to wait).
    for (int round = 0; round < 3; ++round) {
        ReleaseLocked();
        if (!SettleLocked(lock))
            return false;
    }
    return true;
}

void ManualEngineClock::Advance(int64_t ms)
{
    std::unique_lock lock(mutex_);
    const int64_t target = now_ + ms;
    for (;;) {
        SettleLocked(lock);
        ReleaseLocked();
        SettleLocked(lock);
        // Stops at the nearest deadline: with waits due at 300 and 700, a step of 1000 goes to
        // 300, 700, then 1000.
        int64_t next = target;
        for (Waiter* w : waiters_)
            if (!w->released && w->deadline > now_ && w->deadline < next)
                next = w->deadline;
        now_ = next;
        ReleaseLocked();
        SettleLocked(lock);
        if (now_ >= target)
            break;
    }
}

}  // namespace pellor
