#include "tools/LzwEncoder.h"

#include <unordered_map>

namespace {

void PutCode(std::vector<uint8_t>& out, uint32_t code)
{
    out.push_back(static_cast<uint8_t>(code & 0xFF));
    out.push_back(static_cast<uint8_t>(code >> 8));
}

} // namespace

std::vector<uint8_t> LzwEncoder::Encode(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> out;
    if (size == 0 || data == nullptr) {
        PutCode(out, kEndCode);
        return out;
    }
    out.reserve(size + 4);
    // Key: prefix code << 8 | next byte. The reader defines one entry per code
    // after the first, so an entry is added here each time a code is written.
    std::unordered_map<uint32_t, uint32_t> dictionary;
    dictionary.reserve(kLastCode - kFirstFreeCode + 1);
    uint32_t nextCode = kFirstFreeCode;
    uint32_t current = data[0];
    for (std::size_t i = 1; i < size; ++i) {
        const uint32_t key = (current << 8) | data[i];
        const auto found = dictionary.find(key);
        if (found != dictionary.end()) {
            current = found->second;
            continue;
        }
        PutCode(out, current);
        if (nextCode <= kLastCode) {
            dictionary.emplace(key, nextCode);
            ++nextCode;
        }
        current = data[i];
    }
    PutCode(out, current);
    PutCode(out, kEndCode);
    return out;
}
