#pragma once
// LineSocket over a POSIX socket descriptor.
#include <atomic>

#include "kestrin/session/connection/LineSocket.h"

namespace kestrin {

class FdLineSocket : public LineSocket {
public:
    // Reads the descriptor at each use, so it follows the connection.
    explicit FdLineSocket(const std::atomic<int>& fd) : fd_(fd) {}
    bool WaitWritable(int timeoutMs) override;
    long Send(const char* data, std::size_t len) override;

private:
    const std::atomic<int>& fd_;
};

}  // namespace kestrin
