#pragma once
// A socket that keeps what is sent to it, for checking lines byte for byte.
#include <string>
#include <vector>

#include "kestrin/session/connection/LineSocket.h"

namespace kestrin {

class RecordingLineSocket : public LineSocket {
public:
    bool WaitWritable(int timeoutMs) override
    {
        waits.push_back(timeoutMs);
        if (writableFor >= 0 && static_cast<int>(waits.size()) > writableFor)
            return false;
        return true;
    }
    long Send(const char* data, std::size_t len) override
    {
        if (failSends)
            return -1;
        std::size_t n = len < perSend ? len : perSend;
        wire.append(data, n);
        ++sends;
        return static_cast<long>(n);
    }

    // Lines seen so far, each without its line feed.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        std::size_t start = 0, nl;
        while ((nl = wire.find('\n', start)) != std::string::npos) {
            out.push_back(wire.substr(start, nl - start));
            start = nl + 1;
        }
        return out;
    }

    std::string wire;
    std::vector<int> waits;
    std::size_t perSend = static_cast<std::size_t>(-1);
    int writableFor = -1; // how many waits succeed; -1: all
    bool failSends = false;
    int sends = 0;
};

}  // namespace kestrin
