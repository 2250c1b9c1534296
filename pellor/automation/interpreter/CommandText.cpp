/*
 * Compares command text with a word while ignoring ASCII case: equality is the prefix test plus
 * equal lengths.
 */
#include "pellor/automation/interpreter/CommandText.h"

namespace pellor {

namespace {

char Lower(char c)
{
    // Bytes outside 'A' to 'Z' stay as they are.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool CommandText::EqualsNoCase(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && StartsNoCase(text, word);
}

bool CommandText::StartsNoCase(std::string_view text, std::string_view word)
{
    // Keeps text[i] in range below; an empty word matches every text.
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(text[i]) != Lower(word[i]))
            return false;
    return true;
}

}  // namespace pellor
