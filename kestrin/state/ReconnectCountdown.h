#pragma once

namespace kestrin {

// The countdown before connecting again after a lost connection: one tick
// every half second, a new attempt on the 30th.
class ReconnectCountdown {
public:
    static constexpr int kTicks = 30;

    void Start() { count_ = 1; }
    void Reset() { count_ = 0; }
    bool Running() const { return count_ > 0; }
    int Count() const { return count_; }

    // One tick. True when a connection should be started now: the 30th tick,
    // the client not closing and the link neither up nor being made (then
    // the countdown just ends).
    bool Tick(bool closing, bool linkBusy);

private:
    int count_ = 0;
};

}  // namespace kestrin
