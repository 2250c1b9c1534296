/*
 * Queues calls under a mutex and runs them, oldest first, in the thread that calls a Run method.
 * TakeOne hands each one over after waiting for a call, a shutdown or the deadline, and the lock
 * is free again before the call runs, so a call may itself post or shut down. After Shutdown, Post
 * refuses and waiting threads wake to an empty queue.
 */
#include "platform/ui/EventQueue.h"

namespace platform {

EventQueue::~EventQueue()
{
    Shutdown();
}

bool EventQueue::Post(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shutdown_ || !call)
            return false;
        calls_.push_back(std::move(call));
    }
    wake_.notify_one();
    return true;
}

bool EventQueue::TakeOne(std::function<void()>& call, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!wake_.wait_until(lock, deadline, [this] { return !calls_.empty() || shutdown_; }))
        return false;
    if (calls_.empty())
        return false;
    call = std::move(calls_.front());
    calls_.pop_front();
    return true;
}

int EventQueue::RunPending()
{
    std::size_t n;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Fixing the count first means a call that posts itself again cannot keep this loop
        // running forever.
        n = calls_.size();
    }
    int ran = 0;
    std::function<void()> call;
    for (; n > 0; --n) {
        if (!TakeOne(call, std::chrono::steady_clock::now()))
            break;
        call();
        ++ran;
    }
    return ran;
}

bool EventQueue::RunOne(Duration limit)
{
    std::function<void()> call;
    if (!TakeOne(call, std::chrono::steady_clock::now() + limit))
        return false;
    call();
    return true;
}

bool EventQueue::RunUntil(const std::function<bool()>& done, Duration limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::function<void()> call;
    while (!done()) {
        // A timeout or shutdown ends the waiting, but the condition may have come true meanwhile,
        // so it is asked once more.
        if (!TakeOne(call, deadline))
            return done();
        call();
    }
    return true;
}

void EventQueue::Shutdown()
{
    // Declared outside the locked block so that the dropped calls, and whatever they captured, are
    // destroyed after the mutex is released.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shutdown_ = true;
        dropped.swap(calls_);
    }
    wake_.notify_all();
}

bool EventQueue::Empty() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_.empty();
}

}  // namespace platform
