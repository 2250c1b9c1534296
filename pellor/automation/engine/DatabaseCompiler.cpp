/*
 * Runs posted jobs on one worker thread in two stages: the job is called first and hands back a
 * task, then the task is run, or skipped if empty. Post queues under mutex_ and wakes Run, which
 * lets go of the lock around both calls, so posting does not wait for a compile. The queue, flags
 * and counters share that mutex, and wake_ serves the worker, the hold and the waiting test alike.
 */
#include "pellor/automation/engine/DatabaseCompiler.h"

#include <utility>

namespace pellor {

DatabaseCompiler& DatabaseCompiler::Shared()
{
    static DatabaseCompiler compiler;
    return compiler;
}

DatabaseCompiler::~DatabaseCompiler()
{
    // Keeps the unstarted jobs until the function ends, so their captures are destroyed off the
    // lock.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // A task parked at the hold waits on held_ alone; left set, it would keep the join below
        // from returning.
        held_ = false;
        dropped.swap(jobs_);
    }
    wake_.notify_all();
    // Vectorscan cannot be interrupted: a compile in flight is waited for
    // (at most the seconds of one script's database), then freed.
    if (thread_.joinable())
        thread_.join();
}

void DatabaseCompiler::Post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
        ++posted_;
        // Tested and started under the lock, so two first posts cannot start two threads.
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

uint64_t DatabaseCompiler::Posted() const
{
    std::lock_guard lock(mutex_);
    return posted_;
}

uint64_t DatabaseCompiler::Skipped() const
{
    std::lock_guard lock(mutex_);
    return skipped_;
}

uint64_t DatabaseCompiler::Finished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

void DatabaseCompiler::HoldForTest(bool held)
{
    {
        std::lock_guard lock(mutex_);
        held_ = held;
    }
    wake_.notify_all();
}

bool DatabaseCompiler::WaitHeldForTest(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, timeout, [&] { return waitingAtHold_; });
}

void DatabaseCompiler::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_)
            return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        Task task = job();
        job = nullptr;
        lock.lock();
        if (!task) {
            ++skipped_;
            continue;
        }
        if (held_) {
            waitingAtHold_ = true;
            wake_.notify_all();
            wake_.wait(lock, [&] { return !held_; });
            waitingAtHold_ = false;
        }
        lock.unlock();
        task();
        // The task's captures (the last hold on an abandoned result among
        // them) go here, off the lock.
        task = nullptr;
        lock.lock();
        ++finished_;
    }
}

}  // namespace pellor
