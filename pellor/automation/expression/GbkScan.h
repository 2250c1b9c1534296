#pragma once
// Scans for ASCII bytes and words in GBK text that never stop inside a
// double-byte character, whose trail byte may equal the byte sought.
#include <cstddef>
#include <string>
#include <string_view>

namespace pellor {

class GbkScan {
public:
    static constexpr std::size_t npos = std::string::npos;
    // First occurrence of the ASCII word at or after from.
    static std::size_t Find(std::string_view text, std::string_view word, std::size_t from = 0);
    // Last occurrence of the ASCII byte that starts before end (npos: the whole text).
    static std::size_t FindLast(std::string_view text, char c, std::size_t end = npos);
    // Last occurrence of the word that starts on a character.
    static std::size_t FindLastWord(std::string_view text, std::string_view word);
    // Equal with ASCII letters compared without case; the bytes of a
    // double-byte character always compared as they are.
    static bool EqualsNoCase(std::string_view a, std::string_view b);
    // The first ',' that no «[...]» pair encloses; npos when there is none.
    // An unclosed '[' encloses nothing, as expansion leaves it alone.
    static std::size_t FirstCommaOutsideBrackets(std::string_view text);
};

}  // namespace pellor
