#pragma once
// The automation's clock: milliseconds on a 64-bit count, and every wait of
// the trigger runner, the loop and the workers. Tests drive a manual clock,
// so delays and repeats run on virtual time.
#include <cstdint>
#include <functional>

namespace pellor {

class EngineClock {
public:
    using WakeTest = std::function<bool()>;
    static constexpr int64_t kForever = INT64_MAX;

    virtual ~EngineClock() = default;

    virtual int64_t NowMs() const = 0;
    // Returns when the time reaches deadlineMs or wake() holds; wake is tested
    // again after every Notify(). True when wake() held.
    virtual bool WaitUntil(int64_t deadlineMs, const WakeTest& wake) = 0;
    // Something a waiter's wake test reads has changed.
    virtual void Notify() = 0;

    // Threads that wait on this clock announce themselves (a manual clock
    // counts them to know when every thread is waiting). Enter is called by
    // the thread that starts the new one, before it starts.
    virtual void ThreadEnter() {}
    virtual void ThreadLeave() {}

    // Waits ms from now; false when wake() cut it short.
    bool SleepFor(int64_t ms, const WakeTest& wake)
    {
        if (ms <= 0)
            return !(wake && wake());
        return !WaitUntil(NowMs() + ms, wake);
    }
};

}  // namespace pellor
