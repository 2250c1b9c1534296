#pragma once
// LZW packer for data.pk members: 16-bit little-endian codes, 0-255 literal
// bytes, 256 ends the stream, entries from 257 up to 65535, then frozen.
#include <cstddef>
#include <cstdint>
#include <vector>

class LzwEncoder {
public:
    static constexpr uint32_t kEndCode = 256;
    static constexpr uint32_t kFirstFreeCode = 257;
    static constexpr uint32_t kLastCode = 65535;

    static std::vector<uint8_t> Encode(const uint8_t* data, std::size_t size);
    static std::vector<uint8_t> Encode(const std::vector<uint8_t>& data)
    {
        return Encode(data.data(), data.size());
    }
};
