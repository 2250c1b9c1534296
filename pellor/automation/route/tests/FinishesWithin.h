#pragma once
// Runs work on a thread of its own and tells whether it ended within the
// limit, so a loader caught in a long loop fails its test instead of
// hanging it. The work must own what it touches: a thread that overruns
// is left to run until the process ends.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pellor {

inline bool FinishesWithin(std::chrono::milliseconds limit, std::function<void()> work)
{
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    std::thread thread([state, work = std::move(work)] {
        work();
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    });
    std::unique_lock lock(state->mutex);
    const bool done = state->ended.wait_for(lock, limit, [&] { return state->done; });
    lock.unlock();
    if (done)
        thread.join();
    else
        thread.detach();
    return done;
}

}  // namespace pellor
