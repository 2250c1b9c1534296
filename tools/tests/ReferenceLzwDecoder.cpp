/*
 * Decodes streams of 16-bit LZW codes and records how they used the dictionary. Decode reads
 * codes, rebuilds each string through Expand, appends it and then defines one new entry from the
 * previous string and the new first byte. Expand leaves its bytes reversed on a shared stack, so
 * Decode copies them from the top down.
 */
#include "tools/tests/ReferenceLzwDecoder.h"

std::size_t ReferenceLzwDecoder::Expand(std::size_t depth, uint32_t code)
{
    // Each entry's prefix is a code defined earlier, so the walk always gets down to a single
    // byte.
    while (code > 255) {
        stack_[depth++] = suffix_[code];
        code = prefix_[code];
    }
    stack_[depth++] = static_cast<uint8_t>(code);
    return depth;
}

ReferenceLzwDecoder::Result ReferenceLzwDecoder::Decode(const uint8_t* codes, std::size_t storedLength,
                                                         std::size_t unpackedLength)
{
    Result result;
    std::size_t at = 0;
    auto next = [&](uint32_t& code) {
        if (at + 2 > storedLength) {
            return false;
        }
        code = static_cast<uint32_t>(codes[at]) | static_cast<uint32_t>(codes[at + 1]) << 8;
        at += 2;
        return true;
    };

    uint32_t code = 0;
    if (!next(code)) {
        return result;
    }
    if (code == 256) {
        result.ended = true;
        return result;
    }
    // Nothing is defined yet, so the first code has to be a plain byte.
    if (code > 256) {
        result.wellFormed = false;
        return result;
    }
    if (unpackedLength == 0) {
        result.overran = true;
        return result;
    }
    result.bytes.push_back(static_cast<uint8_t>(code & 0xFF));
    uint32_t previous = code;
    uint32_t nextFree = 257;

    while (next(code)) {
        if (code == 256) {
            result.ended = true;
            break;
        }
        // Past 65535 no entry is added, and these counters show whether the full dictionary is
        // still used.
        if (nextFree > 65535) {
            ++result.codesAfterFreeze;
            if (code > result.highestCodeAfterFreeze) {
                result.highestCodeAfterFreeze = code;
            }
        }
        std::size_t depth;
        if (code < nextFree) {
            depth = Expand(0, code);
        } else if (code == nextFree) {
            // The code names the entry this step is about to define: the previous string plus its
            // own first byte. With previous 65 and code 257, the stack gets 65 twice and the
            // output is AA. The repeated byte goes to the bottom because it comes out last.
            ++result.codesEqualToNextFree;
            uint32_t first = previous;
            while (first > 255) {
                first = prefix_[first];
            }
            stack_[0] = static_cast<uint8_t>(first);
            depth = Expand(1, previous);
        } else {
            result.wellFormed = false;
            break;
        }
        const uint8_t firstByte = stack_[depth - 1];
        // Checked before anything is appended, so the output never exceeds the promised length.
        if (result.bytes.size() + depth > unpackedLength) {
            result.overran = true;
            break;
        }
        for (std::size_t i = depth; i-- > 0;) {
            result.bytes.push_back(stack_[i]);
        }
        if (nextFree <= 65535) {
            prefix_[nextFree] = previous;
            suffix_[nextFree] = firstByte;
            ++nextFree;
        }
        previous = code;
    }
    result.nextFree = nextFree;
    return result;
}
