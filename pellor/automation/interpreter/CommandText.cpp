#include "pellor/automation/interpreter/CommandText.h"

#include "platform/text/TextCodec.h"

#include <vector>

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool CommandText::EqualsNoCase(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && StartsNoCase(text, word);
}

bool CommandText::StartsNoCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[i]) != Lower(word[i]))
            return false;
    return true;
}

std::size_t CommandText::FirstCommaOutsideBrackets(std::string_view text)
{
    // depth[i]: how many closed pairs enclose byte i.
    std::vector<int> depth(text.size() + 1, 0);
    std::vector<std::size_t> opens;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (TextCodec::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;
        } else if (text[i] == '[') {
            opens.push_back(i);
        } else if (text[i] == ']' && !opens.empty()) {
            ++depth[opens.back()];
            --depth[i];
            opens.pop_back();
        }
    }
    int inside = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        inside += depth[i];
        if (TextCodec::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
            ++i;
        else if (text[i] == ',' && inside == 0)
            return i;
    }
    return std::string_view::npos;
}
