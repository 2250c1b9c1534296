#include "pellor/automation/expression/GbkScan.h"

#include "platform/text/TextCodec.h"

std::size_t GbkScan::Find(std::string_view text, std::string_view word, std::size_t from)
{
    if (word.empty())
        return from <= text.size() ? from : npos;
    for (std::size_t i = 0; i < text.size();) {
        if (i >= from && text.compare(i, word.size(), word) == 0)
            return i;
        i += TextCodec::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return npos;
}

std::size_t GbkScan::FindLast(std::string_view text, char c, std::size_t end)
{
    std::size_t found = npos;
    const std::size_t limit = end == npos ? text.size() : std::min(end, text.size());
    for (std::size_t i = 0; i < limit;) {
        if (text[i] == c)
            found = i;
        i += TextCodec::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return found;
}

std::size_t GbkScan::FindLastWord(std::string_view text, std::string_view word)
{
    std::size_t found = npos;
    for (std::size_t at = Find(text, word, 0); at != npos; at = Find(text, word, at + 1))
        found = at;
    return found;
}

bool GbkScan::EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (TextCodec::IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a.compare(i, 2, b.substr(i, 2)) != 0)
                return false;
            ++i;
        } else if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}
