/*
 * Gathers a frame over as many calls as its bytes need, first the four length bytes, then the
 * payload. Whole and Broken are final: later calls return them without reading.
 */
#include "platform/ipc/IpcFrameReader.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>

namespace platform {

IpcFrameReader::State IpcFrameReader::ReadFrom(int fd)
{
    while (state_ == State::More) {
        uint8_t chunk[4096];
        // Never past the frame's end: what follows it is not ours to take.
        const std::size_t want = headGot_ < 4 ? 4 - headGot_ : std::min<std::size_t>(sizeof chunk, size_ - payload_.size());
        const ssize_t n = ::recv(fd, chunk, want, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return state_;
        if (n <= 0) {
            state_ = State::Broken;
            break;
        }
        if (headGot_ < 4) {
            std::copy(chunk, chunk + n, head_ + headGot_);
            headGot_ += std::size_t(n);
            if (headGot_ < 4)
                continue;
            // The bytes 10 01 00 00 (hex) give 16 + 256 = 272.
            size_ = uint32_t(head_[0]) | uint32_t(head_[1]) << 8 | uint32_t(head_[2]) << 16 | uint32_t(head_[3]) << 24;
            if (size_ > kMaxFrame)
                state_ = State::Broken;
        } else {
            payload_.insert(payload_.end(), chunk, chunk + n);
        }
        // Also ends a frame of length 0 right after its head; another recv would ask for 0 bytes,
        // and its result of 0 would count as Broken.
        if (state_ == State::More && headGot_ == 4 && payload_.size() == size_)
            state_ = State::Whole;
    }
    return state_;
}

}  // namespace platform
