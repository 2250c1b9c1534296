#pragma once
// Virtual time for the engine's threads: time moves only when the test
// advances it, and each step waits until every engine thread waits again.
#include "pellor/automation/engine/EngineClock.h"

#include <condition_variable>
#include <list>
#include <mutex>

namespace pellor {

class ManualEngineClock : public EngineClock {
public:
    int64_t NowMs() const override;
    bool WaitUntil(int64_t deadlineMs, const WakeTest& wake) override;
    void Notify() override;
    void ThreadEnter() override;
    void ThreadLeave() override;

    // Moves time forward through every deadline on the way, letting the
    // threads run to their next wait at each.
    void Advance(int64_t ms);
    // Waits (a bounded real time) until every engine thread waits; false
    // when they did not come to rest.
    bool Settle();

private:
    struct Waiter {
        int64_t deadline;
        const WakeTest* wake;
        bool released = false;
    };
    void ReleaseLocked();
    bool SettleLocked(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int64_t now_ = 0;
    int threads_ = 0;
    std::list<Waiter*> waiters_;
};

}  // namespace pellor
