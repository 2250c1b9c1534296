/*
 * Searches and compares GBK text one whole character at a time, stepping by TextCodec::CharLength.
 * Whether a byte is a lead or a trail byte depends on what stands before it, so the scans begin at
 * byte 0 even when the caller asks for a later start. Positions are byte offsets.
 */
#include "pellor/automation/expression/GbkScan.h"

#include "platform/text/TextCodec.h"

#include <vector>

namespace pellor {
using namespace ::platform;

std::size_t GbkScan::Find(std::string_view text, std::string_view word, std::size_t from)
{
    if (word.empty())
        return from <= text.size() ? from : npos;
    for (std::size_t i = 0; i < text.size(); i += TextCodec::CharLength(text, i))
        if (i >= from && text.compare(i, word.size(), word) == 0)
            return i;
    return npos;
}

std::size_t GbkScan::FindLast(std::string_view text, char c, std::size_t end)
{
    std::size_t found = npos;
    const std::size_t limit = end == npos ? text.size() : std::min(end, text.size());
    for (std::size_t i = 0; i < limit; i += TextCodec::CharLength(text, i))
        if (text[i] == c)
            found = i;
    return found;
}

std::size_t GbkScan::FindLastWord(std::string_view text, std::string_view word)
{
    std::size_t found = npos;
    // Going on from at + 1 counts overlapping finds: "aa" in "aaa" gives 1.
    for (std::size_t at = Find(text, word, 0); at != npos; at = Find(text, word, at + 1))
        found = at;
    return found;
}

bool GbkScan::EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t w = TextCodec::CharLength(a, i);
        // The width is taken from a alone; both bytes must then equal b's, which keeps the two
        // texts in step.
        if (w == 2 ? a.compare(i, 2, b.substr(i, 2)) != 0 : lower(a[i]) != lower(b[i]))
            return false;
        i += w;
    }
    return true;
}

std::size_t GbkScan::FirstCommaOutsideBrackets(std::string_view text)
{
    // depth[i]: how many closed pairs enclose byte i.
    std::vector<int> depth(text.size() + 1, 0);
    std::vector<std::size_t> opens;
    for (std::size_t i = 0; i < text.size(); i += TextCodec::CharLength(text, i)) {
        if (text[i] == '[') {
            opens.push_back(i);
        } else if (text[i] == ']' && !opens.empty()) {
            // The entries hold changes, which the second pass sums: +1 at a '[' and -1 at its ']'.
            // In "[a,b],c" entries 0 and 4 are set, so the comma at 2 has sum 1 and the one at 5
            // has sum 0 and is returned.
            ++depth[opens.back()];
            --depth[i];
            opens.pop_back();
        }
    }
    int inside = 0;
    for (std::size_t i = 0; i < text.size(); i += TextCodec::CharLength(text, i)) {
        inside += depth[i];
        if (text[i] == ',' && inside == 0)
            return i;
    }
    return npos;
}

}  // namespace pellor
