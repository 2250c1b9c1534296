#pragma once
// The one thread of the process that compiles pattern databases, so that
// a script load never waits seconds for Vectorscan. Jobs run one at a time
// in the order posted; the thread starts with the first job and is joined
// at exit.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pellor {

class DatabaseCompiler {
public:
    // A job is asked for its work when its turn comes: an empty task says
    // nobody wants the result any more, and it is skipped.
    using Task = std::function<void()>;
    using Job = std::function<Task()>;

    // Created on first use, so it outlives every static that used it first.
    static DatabaseCompiler& Shared();

    DatabaseCompiler() = default;
    ~DatabaseCompiler();
    DatabaseCompiler(const DatabaseCompiler&) = delete;
    DatabaseCompiler& operator=(const DatabaseCompiler&) = delete;

    void Post(Job job);

    // Jobs posted, jobs skipped and tasks run so far.
    uint64_t Posted() const;
    uint64_t Skipped() const;
    uint64_t Finished() const;

    // Tests only: while held, a task whose job has claimed it waits before
    // it runs, so a test can hold a compile pending or in flight.
    void HoldForTest(bool held);
    // True once a task waits at the hold (within the timeout).
    bool WaitHeldForTest(std::chrono::milliseconds timeout);

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    bool held_ = false;
    bool waitingAtHold_ = false;
    uint64_t posted_ = 0, skipped_ = 0, finished_ = 0;
    std::thread thread_;
};

}  // namespace pellor
