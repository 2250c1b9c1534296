/*
 * Unpacks a code stream in one pass, rebuilding the dictionary from the output as it goes. Decode
 * reads two bytes per code, has ExpandCode lay the string on the stack backwards, copies it out
 * reversed and defines an entry from the previous string plus the current first byte, until the
 * table is full. Decodes on one object share its tables, so two must not overlap.
 */
#include "kestrin/view/LzwDecoder.h"

#include "kestrin/view/DebugTrace.h"

#include <new>

namespace kestrin {

LzwDecoder::LzwDecoder()
{
    try {
        prefix_.assign(kTableSize, 0);
        suffix_.assign(kTableSize, 0);
        stack_.assign(kTableSize, 0);
    } catch (const std::bad_alloc&) {
        // Clearing the tables makes HasTables false, so Decode refuses instead of indexing a
        // missing table.
        prefix_.clear();
        suffix_.clear();
        stack_.clear();
        DebugTrace("Error for alloc LZW tables!");
    }
}

LzwDecoder::~LzwDecoder() = default;

int32_t LzwDecoder::ExpandCode(int32_t depth, uint32_t code)
{
    // Ends because an entry's prefix is a lower code than the entry itself.
    while (code > 255) {
        stack_[depth++] = suffix_[code];
        code = prefix_[code];
    }
    stack_[depth++] = static_cast<uint8_t>(code);
    return depth;
}

bool LzwDecoder::Decode(const uint8_t* codes, int32_t storedLength, uint8_t* destination, int32_t unpackedLength,
                        int32_t* written)
{
    if (written)
        *written = 0;
    if (!HasTables() || !codes || !destination || storedLength <= 0 || unpackedLength <= 0)
        return false;
    int32_t in = 0;
    int32_t out = 0;
    auto next = [&](uint32_t& code) {
        if (in + 2 > storedLength)
            return false;
        code = codes[in] | (codes[in + 1] << 8);
        in += 2;
        return true;
    };
    uint32_t code;
    if (!next(code) || code > 256)
        return false;
    if (code == 256)
        return true;
    destination[out++] = static_cast<uint8_t>(code);
    uint32_t previous = code;
    // Entries of an earlier stream may still be in the tables; they are never read, because a code
    // above nextFree is refused.
    uint32_t nextFree = 257;
    for (;;) {
        if (!next(code))
            return false;
        if (code == 256)
            break;
        int32_t depth;
        if (code < nextFree) {
            depth = ExpandCode(0, code);
        } else if (code == nextFree && nextFree <= 65535) {
            // The string being defined: previous string plus its own first byte.
            depth = ExpandCode(1, previous);
            // Codes 65, 257, 256 give 65 65 65: 257 is not defined yet, so it becomes 65 plus its
            // own first byte.
            stack_[0] = stack_[depth - 1];
        } else {
            return false;
        }
        if (depth > unpackedLength - out)
            return false;
        uint8_t first = stack_[depth - 1];
        for (int32_t i = depth - 1; i >= 0; --i)
            destination[out++] = stack_[i];
        if (nextFree <= 65535) {
            prefix_[nextFree] = previous;
            suffix_[nextFree] = first;
            ++nextFree;
        }
        previous = code;
    }
    if (written)
        *written = out;
    return true;
}

int64_t LzwDecoder::MaxOutput(int32_t storedLength)
{
    // Entry 257 + j is at most j + 2 bytes long, so the longest is entry 65535's.
    constexpr int64_t kLongest = 65535 - 257 + 2;
    // Eight stored bytes are four codes, one of them the end, so at most 1 + 2 + 3 = 6 bytes.
    const int64_t codes = storedLength > 0 ? storedLength / 2 - 1 : 0; // the end code yields nothing
    if (codes <= 0)
        return 0;
    if (codes <= kLongest)
        return codes * (codes + 1) / 2;
    return kLongest * (kLongest + 1) / 2 + (codes - kLongest) * kLongest;
}

LzwDecoder& GetLzwDecoder()
{
    static LzwDecoder decoder;
    return decoder;
}

}  // namespace kestrin
