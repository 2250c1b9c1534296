/*
 * Implements EngineClock with one mutex and condition variable shared by all waiters, so a single
 * Notify makes each of them test again.
 */
#pragma once
#include "pellor/automation/engine/EngineClock.h"

#include <condition_variable>
#include <mutex>

namespace pellor {

// The program's clock: std::chrono::steady_clock.
class SteadyEngineClock : public EngineClock {
public:
    int64_t NowMs() const override;
    bool WaitUntil(int64_t deadlineMs, const WakeTest& wake) override;
    void Notify() override;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace pellor
