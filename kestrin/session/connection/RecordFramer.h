#pragma once
// Cuts the received byte stream into records at each TAB. A record that
// grows to kBufferSize bytes without its TAB is dropped whole.
#include <cstddef>
#include <cstring>

namespace kestrin {

class RecordFramer {
public:
    static constexpr int kBufferSize = 4096;

    void Reset()
    {
        count_ = 0;
        overflow_ = false;
    }

    // Calls sink(const char* record, int count) for every complete record, in
    // order; empty records and records starting with NUL are skipped.
    template <class Sink>
    void Feed(const char* bytes, std::size_t n, Sink&& sink)
    {
        const char* p = bytes;
        const char* end = bytes + n;
        while (p < end) {
            const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
            std::size_t seg = static_cast<std::size_t>((tab ? tab : end) - p);
            if (overflow_) {
                // The rest of an over-long record is dropped up to its TAB.
            } else if (count_ + seg >= static_cast<std::size_t>(kBufferSize)) {
                count_ = 0;
                overflow_ = true;
            } else if (tab && count_ == 0) {
                // The whole record is in this receive: no copy needed.
                if (seg > 0 && p[0] != '\0')
                    sink(p, static_cast<int>(seg));
            } else {
                std::memcpy(buffer_ + count_, p, seg);
                count_ += seg;
                if (tab) {
                    if (buffer_[0] != '\0')
                        sink(static_cast<const char*>(buffer_), static_cast<int>(count_));
                    count_ = 0;
                }
            }
            if (!tab)
                break;
            overflow_ = false;
            count_ = 0;
            p = tab + 1;
        }
    }

    std::size_t Count() const { return count_; }
    bool Overflow() const { return overflow_; }

private:
    char buffer_[kBufferSize];
    std::size_t count_ = 0;
    bool overflow_ = false;
};

}  // namespace kestrin
