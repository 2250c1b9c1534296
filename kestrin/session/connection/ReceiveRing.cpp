/*
 * Passes records between two threads through slots used in a circle. Put claims the slot at the
 * write index under the lock, fills it and returns its number; Release frees the slot and wakes a
 * waiting Put. Stop ends such a wait, and Put then refuses records until Resume.
 */
#include "kestrin/session/connection/ReceiveRing.h"

#include <cstring>

namespace kestrin {

ReceiveRing::ReceiveRing()
    : slots_(new char[static_cast<std::size_t>(kSlots) * kSlotSize]), busy_(new bool[kSlots]())
{
}

int ReceiveRing::Put(const char* bytes, int count)
{
    if (!bytes || count <= 0 || bytes[0] == '\0' || count >= kSlotSize)
        return -1;
    int slot;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits for this one slot even if others are free, so that slots are filled strictly in
        // turn.
        room_.wait(lock, [this] { return stopped_ || !busy_[writeIndex_]; });
        if (stopped_)
            return -1;
        slot = writeIndex_;
        busy_[slot] = true;
        writeIndex_ = (writeIndex_ + 1) % kSlots;
    }
    // The slot is ours until it is released; no lock needed for the copy.
    char* dst = Slot(slot);
    std::memcpy(dst, bytes, static_cast<std::size_t>(count));
    dst[count] = '\0';
    pending_.fetch_add(1);
    return slot;
}

void ReceiveRing::Release(int index)
{
    if (index < 0 || index >= kSlots)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second release of the same slot ends here, so pending_ is not lowered twice.
        if (!busy_[index])
            return;
        busy_[index] = false;
    }
    int p = pending_.load();
    while (p > 0 && !pending_.compare_exchange_weak(p, p - 1)) {
    }
    room_.notify_all();
}

void ReceiveRing::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    room_.notify_all();
}

void ReceiveRing::Resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = false;
}

}  // namespace kestrin
