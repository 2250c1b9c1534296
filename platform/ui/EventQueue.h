#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/ui/UiPoster.h"

namespace platform {

// A plain event loop without a window system: calls posted from any thread
// run on the thread that drives the queue. Every wait is bounded.
class EventQueue : public UiPoster {
public:
    using Duration = std::chrono::milliseconds;

    EventQueue() = default;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;
    ~EventQueue() override;

    bool Post(std::function<void()> call) override;

    // Runs the calls queued now (not those they post); returns how many ran.
    int RunPending();
    // Runs calls until done() holds or the limit passes; done() is checked
    // before each wait and after each call. Returns done().
    bool RunUntil(const std::function<bool()>& done, Duration limit);
    // Runs at most one call, waiting up to the limit for it; false when none came.
    bool RunOne(Duration limit);

    // Refuses further posts and drops what is queued.
    void Shutdown();
    bool Empty() const;

private:
    bool TakeOne(std::function<void()>& call, std::chrono::steady_clock::time_point deadline);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> calls_;
    bool shutdown_ = false;
};

}  // namespace platform
