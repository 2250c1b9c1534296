#pragma once
// Collects one frame (32-bit little-endian length, then the payload) from a
// non-blocking socket as its bytes arrive, so no wait is ever spent on a
// peer that sends slowly or stops half-way.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class IpcFrameReader {
public:
    enum class State { More, Whole, Broken };

    static constexpr uint32_t kMaxFrame = 1u << 20;

    // Takes what the socket holds now. Broken: the stream ended or failed
    // before the frame was whole, or the frame is too large.
    State ReadFrom(int fd);
    State Current() const { return state_; }
    // The payload, once Whole.
    const std::vector<uint8_t>& Payload() const { return payload_; }

private:
    uint8_t head_[4] = {};
    std::size_t headGot_ = 0;
    uint32_t size_ = 0;
    std::vector<uint8_t> payload_;
    State state_ = State::More;
};

}  // namespace platform
