#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin {

// Text helpers of the map scene; all text is GBK.

// True when the n bytes occur at any byte offset of text (false for an empty
// text, no bytes or n <= 0).
bool ContainsBytes(std::string_view text, const char* bytes, int n);
// True when the double-byte character occurs in text as a whole character,
// never straddling two.
bool ContainsGbkChar(std::string_view text, const char* pair);
// Offset of the first occurrence of word that starts on a character boundary of
// text (so a double-byte word is found only as whole characters), or npos.
std::size_t FindWhole(std::string_view text, std::string_view word);
// ASCII letters lower-cased, the bytes of double-byte characters left alone.
std::string LowerAscii(std::string_view text);
// Cuts text to at most n bytes without leaving half a character; n < 1 empties it.
void TruncateGbk(std::string& text, int n);
// Equal without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b);
// At most limit bytes of text, cut as a char[limit + 1] field would be.
std::string FieldText(std::string_view text, std::size_t limit);

}  // namespace kestrin
