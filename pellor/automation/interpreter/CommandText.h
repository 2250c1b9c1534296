#pragma once
// The four ways the interpreter compares a command with a word, and where a
// condition word's command part begins.
#include <string>
#include <string_view>

namespace pellor {

namespace CommandText {

inline bool Equals(std::string_view text, std::string_view word)
{
    return text == word;
}

inline bool Starts(std::string_view text, std::string_view word)
{
    return text.size() >= word.size() && text.compare(0, word.size(), word) == 0;
}

bool EqualsNoCase(std::string_view text, std::string_view word);
bool StartsNoCase(std::string_view text, std::string_view word);

} // namespace CommandText

}  // namespace pellor
