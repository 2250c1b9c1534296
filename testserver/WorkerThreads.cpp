/*
 * Runs each body on its own thread; list nodes never move, so a thread's reference to its Worker
 * holds until Reap or JoinAll has joined it.
 */
#include "testserver/WorkerThreads.h"

namespace testserver {

void WorkerThreads::Add(std::function<void()> body)
{
    Worker& w = workers_.emplace_back();
    w.thread = std::thread([body = std::move(body), &w] {
        body();
        // Set last, so Reap's join hardly waits.
        w.done = true;
    });
}

void WorkerThreads::Reap()
{
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void WorkerThreads::JoinAll()
{
    for (auto& w : workers_)
        w.thread.join();
    workers_.clear();
}

}  // namespace testserver
