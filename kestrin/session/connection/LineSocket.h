#pragma once
// What sending a line needs from a socket; tests put a recorder behind it.
#include <cstddef>

namespace kestrin {

class LineSocket {
public:
    virtual ~LineSocket() = default;
    // Waits up to timeoutMs for room to send; false on time-out or error.
    virtual bool WaitWritable(int timeoutMs) = 0;
    // Hands bytes to the socket; the count taken, or -1 on error.
    virtual long Send(const char* data, std::size_t len) = 0;
};

}  // namespace kestrin
