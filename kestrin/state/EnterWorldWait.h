#pragma once
#include <cstdint>

namespace kestrin {

// The main window's wait for the first room after connecting: polled every
// 100 ms, it ends when the scene is on screen or 25 s have passed.
class EnterWorldWait {
public:
    static constexpr uint32_t kLimitMs = 25000;
    enum class Result { Idle, Waiting, Entered, TimedOut };

    void Start(uint32_t nowMs)
    {
        start_ = nowMs;
        running_ = true;
    }
    // Entered or TimedOut once, then Idle.
    Result Poll(uint32_t nowMs, bool sceneEntered);
    bool Running() const { return running_; }

private:
    uint32_t start_ = 0;
    bool running_ = false;
};

}  // namespace kestrin
