#pragma once
// An LZW decoder written from the reader's decoding steps alone, kept apart
// from the encoder so the two check each other. Strict: it reports what a
// lenient reader would let pass.
#include <cstddef>
#include <cstdint>
#include <vector>

class ReferenceLzwDecoder {
public:
    struct Result {
        std::vector<uint8_t> bytes;
        bool ended = false;          // met code 256 within the stored bytes
        bool wellFormed = true;      // no code above the next free one, no first code above 256
        bool overran = false;        // would have written past the unpacked length
        uint32_t nextFree = 257;     // next free code when decoding stopped
        int codesEqualToNextFree = 0;
        int codesAfterFreeze = 0;    // codes read once entry 65535 existed
        uint32_t highestCodeAfterFreeze = 0;
    };

    Result Decode(const uint8_t* codes, std::size_t storedLength, std::size_t unpackedLength);
    Result Decode(const std::vector<uint8_t>& codes, std::size_t unpackedLength)
    {
        return Decode(codes.data(), codes.size(), unpackedLength);
    }

private:
    static constexpr std::size_t kTableSize = 78643;
    std::size_t Expand(std::size_t depth, uint32_t code);

    std::vector<uint32_t> prefix_ = std::vector<uint32_t>(kTableSize, 0);
    std::vector<uint8_t> suffix_ = std::vector<uint8_t>(kTableSize, 0);
    std::vector<uint8_t> stack_ = std::vector<uint8_t>(kTableSize, 0);
};
