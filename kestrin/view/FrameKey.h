#pragma once
#include <cstdint>
#include <string>

namespace kestrin {

// A running hash of everything a frame would show; two equal keys mean the
// scene would draw the same pixels again.
class FrameKey {
public:
    FrameKey& Add(int64_t v)
    {
        for (int k = 0; k < 8; ++k) {
            hash_ ^= static_cast<uint64_t>(v) >> (8 * k) & 0xFF;
            hash_ *= 0x100000001B3ull;
        }
        return *this;
    }
    FrameKey& Add(const void* p) { return Add(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))); }
    FrameKey& Add(const std::string& s)
    {
        Add(static_cast<int64_t>(s.size()));
        for (const char c : s) {
            hash_ ^= static_cast<uint8_t>(c);
            hash_ *= 0x100000001B3ull;
        }
        return *this;
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace kestrin
