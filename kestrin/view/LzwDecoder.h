#pragma once
#include <cstdint>
#include <vector>

namespace kestrin {

// Decoder of LZW-packed data.pk members: 16-bit little-endian codes, 0-255 literal
// bytes, 256 the end, 257-65535 dictionary entries in order of definition.
class LzwDecoder {
public:
    LzwDecoder();
    virtual ~LzwDecoder();

    // True only for a well-formed stream: ended by code 256 within storedLength,
    // every code already defined (or the one being defined), at most
    // unpackedLength bytes written. Returns the bytes written through written.
    bool Decode(const uint8_t* codes, int32_t storedLength, uint8_t* destination, int32_t unpackedLength,
                int32_t* written = nullptr);

    // Lays the bytes of code onto the expansion stack from depth, last byte first;
    // returns the depth after them.
    int32_t ExpandCode(int32_t depth, uint32_t code);

    bool HasTables() const { return !prefix_.empty(); }

    // The most bytes that any stream of storedLength bytes can decode to: its k-th code
    // stands for at most k bytes (and no string is longer than the last entry's).
    static int64_t MaxOutput(int32_t storedLength);

private:
    static constexpr int32_t kTableSize = 78643;
    std::vector<uint32_t> prefix_;
    std::vector<uint8_t> suffix_;
    std::vector<uint8_t> stack_;
};

// The process's decoder, made on first use.
LzwDecoder& GetLzwDecoder();

}  // namespace kestrin
