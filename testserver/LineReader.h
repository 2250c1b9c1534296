#pragma once
// Cuts a client's byte stream into descrambled lines. A line ends at TAB or
// line feed, so command lines (text, TAB, LF), batches (text, TAB, text, TAB,
// LF) and login lines with or without a TAB all come out whole; empty pieces
// are skipped.
#include "testserver/WireCodec.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

class LineReader {
public:
    static constexpr std::size_t kMaxLine = 4096;

    explicit LineReader(const WireCodec& codec) : codec_(codec) {}

    // Complete lines found in this chunk, descrambled, in order. A line
    // longer than kMaxLine is dropped whole and counted in Overlong().
    std::vector<std::string> Feed(std::string_view bytes);
    int Overlong() const { return overlong_; }

private:
    const WireCodec& codec_;
    std::string pending_;
    bool dropping_ = false;
    int overlong_ = 0;
};

}  // namespace testserver
