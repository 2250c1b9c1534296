#pragma once
// GBK text helpers. Game text is GBK bytes everywhere inside the programs;
// these are the only conversions to and from Unicode.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class TextCodec {
public:
    // Invalid or unmappable input is replaced (U+FFFD going to Unicode, '?'
    // going to GBK); conversion never stops early.
    static std::string GbkToUtf8(std::string_view gbk);
    static std::string Utf8ToGbk(std::string_view utf8);
    static std::u16string GbkToUtf16(std::string_view gbk);
    static std::string Utf16ToGbk(std::u16string_view utf16);

    // True for a byte that starts a double-byte GBK character.
    static bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
    // True for a byte that can end a double-byte GBK character.
    static bool IsTrailByte(unsigned char b) { return b >= 0x40 && b != 0x7F && b != 0xFF; }
    // Bytes of the character at text[i]: 2 for a lead byte with a trail byte
    // after it, else 1 (a lead byte before an ASCII control, digit or
    // punctuation byte is a stray byte of its own).
    static std::size_t CharLength(std::string_view text, std::size_t i)
    {
        return i + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[i])) &&
                       IsTrailByte(static_cast<unsigned char>(text[i + 1]))
                   ? 2
                   : 1;
    }

    // Length of the longest prefix of text[0..len) of at most maxBytes bytes
    // that does not end inside a double-byte character.
    static std::size_t CutLength(const char* text, std::size_t len, std::size_t maxBytes);
    static std::string Cut(std::string_view text, std::size_t maxBytes);
    // The same for UTF-8 text: the longest prefix of at most maxBytes bytes
    // that ends before a character, never inside one.
    static std::size_t Utf8CutLength(std::string_view utf8, std::size_t maxBytes);

    // Copies at most size-1 bytes of src into dst (GBK-aware) and NUL-ends it.
    static void CopyField(char* dst, std::size_t size, std::string_view src);

    // Position of the first ASCII byte c at or after from, stepping over
    // double-byte characters whose trail byte may equal c; npos if none.
    static std::size_t FindAscii(std::string_view text, char c, std::size_t from = 0);
};

}  // namespace platform
