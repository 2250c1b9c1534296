/*
 * Collects bytes into lines, carrying an unfinished line and the dropping state from one Feed to
 * the next.
 */
#include "testserver/LineReader.h"

namespace testserver {

std::vector<std::string> LineReader::Feed(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (char c : bytes) {
        if (c == '\t' || c == '\n') {
            if (!dropping_ && !pending_.empty())
                lines.push_back(codec_.Scramble(pending_));
            pending_.clear();
            dropping_ = false;
            continue;
        }
        if (dropping_)
            continue;
        pending_ += c;
        // A line of 4096 bytes still passes; the next byte drops it up to its end.
        if (pending_.size() > kMaxLine) {
            pending_.clear();
            dropping_ = true;
            ++overlong_;
        }
    }
    return lines;
}

}  // namespace testserver
