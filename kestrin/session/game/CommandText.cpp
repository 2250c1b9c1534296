/*
 * Edits command text in place in caller-owned buffers whose sizes are passed in. Both functions
 * leave the cutting of overlong results to TextCodec::CutLength, which gets the size less one byte
 * for the NUL.
 */
#include "kestrin/session/game/CommandText.h"

#include <cstring>
#include <string>

#include "platform/text/TextCodec.h"

namespace kestrin {
using namespace ::platform;

void ReplaceAll(char* text, const char* pattern, const char* replacement, std::size_t capacity)
{
    if (!text || capacity == 0)
        return;
    const std::size_t patternLen = pattern ? std::strlen(pattern) : 0;
    if (patternLen == 0)
        return;
    if (!replacement)
        replacement = "";
    std::string result;
    // Reads text and writes to result, so replaced text is not searched again: "a" to "aa" turns
    // "aba" into "aabaa" and ends.
    for (const char* p = text; *p;) {
        if (std::strncmp(p, pattern, patternLen) == 0) {
            result += replacement;
            p += patternLen;
        } else {
            result += *p++;
        }
        if (result.size() >= capacity)
            break;  // the rest is cut anyway
    }
    const std::size_t keep = TextCodec::CutLength(result.data(), result.size(), capacity - 1);
    std::memcpy(text, result.data(), keep);
    text[keep] = '\0';
}

void SplitFirstWord(char* text, char* rest, std::size_t size)
{
    if (!text)
        return;
    // With "give 5 sword" text becomes "give" and rest "5 sword". The cut happens even when rest
    // is null.
    char* blank = std::strchr(text, ' ');
    const char* after = "";
    if (blank) {
        *blank = '\0';
        after = blank + 1;
    }
    if (!rest || size == 0)
        return;
    const std::size_t keep = TextCodec::CutLength(after, std::strlen(after), size - 1);
    std::memcpy(rest, after, keep);
    rest[keep] = '\0';
}

}  // namespace kestrin
