#pragma once
// One thread per accepted connection of a stand-in server: finished ones are
// joined on the accepting thread's ticks, the rest when the server stops.
#include <atomic>
#include <functional>
#include <list>
#include <thread>

namespace testserver {

class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads() { JoinAll(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Accepting thread only, as Reap.
    void Add(std::function<void()> body);
    void Reap();
    // After the accepting thread has ended.
    void JoinAll();

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::list<Worker> workers_;
};

}  // namespace testserver
