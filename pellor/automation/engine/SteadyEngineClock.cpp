/*
 * Gives the engine milliseconds from steady_clock and a wait that ends at its deadline or once the
 * wake test holds.
 */
#include "pellor/automation/engine/SteadyEngineClock.h"

#include <chrono>

namespace pellor {

int64_t SteadyEngineClock::NowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SteadyEngineClock::WaitUntil(int64_t deadlineMs, const WakeTest& wake)
{
    std::unique_lock lock(mutex_);
    auto woken = [&] { return wake && wake(); };
    if (deadlineMs == kForever) {
        changed_.wait(lock, woken);
        return true;
    }
    const auto deadline = std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadlineMs));
    return changed_.wait_until(lock, deadline, woken);
}

void SteadyEngineClock::Notify()
{
    // The lock keeps a notification from falling between a waiter's test and its sleep, provided
    // the state changed before Notify.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

}  // namespace pellor
