#pragma once
// Records on their way from the connection thread to the user-interface
// thread: fixed slots, each holding one NUL-ended record until it has been
// handled. The writer waits for a slot rather than overwrite an unhandled one.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace kestrin {

class ReceiveRing {
public:
    static constexpr int kSlots = 1024;
    static constexpr int kSlotSize = 4096;

    ReceiveRing();
    ReceiveRing(const ReceiveRing&) = delete;
    ReceiveRing& operator=(const ReceiveRing&) = delete;

    // Connection thread: copies a record into the slot at the write index,
    // waiting while that slot is still unhandled, and returns the slot. -1
    // when the record is ignored (none, empty, first byte NUL, kSlotSize
    // bytes or more) or the ring was stopped while waiting.
    int Put(const char* bytes, int count);

    // User-interface thread: the record in a slot, and giving the slot back
    // once it has been handled.
    char* Slot(int index) { return slots_.get() + static_cast<std::size_t>(index) * kSlotSize; }
    void Release(int index);

    // Wakes a waiting writer and makes Put refuse records until Resume.
    void Stop();
    void Resume();

    int Pending() const { return pending_.load(); }
    int WriteIndex() const { return writeIndex_; }

private:
    std::unique_ptr<char[]> slots_;
    std::unique_ptr<bool[]> busy_;
    int writeIndex_ = 0;
    bool stopped_ = false;
    std::atomic<int> pending_{0};
    std::mutex mutex_;
    std::condition_variable room_;
};

}  // namespace kestrin
