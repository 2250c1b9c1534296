/*
 * Searches, cuts and compares GBK text held as plain bytes. Where character boundaries matter, the
 * code relies on TextCodec, because the second byte of a double-byte character can equal an ASCII
 * letter; ContainsBytes and SameName go byte by byte instead.
 */
#include "kestrin/scene/SceneText.h"

#include "platform/text/TextCodec.h"

#include <cstring>

namespace kestrin {
using namespace ::platform;

bool ContainsBytes(std::string_view text, const char* bytes, int n)
{
    if (text.empty() || !bytes || n <= 0)
        return false;
    return text.find(std::string_view(bytes, static_cast<std::size_t>(n))) != std::string_view::npos;
}

std::size_t FindWhole(std::string_view text, std::string_view word)
{
    if (word.empty())
        return std::string_view::npos;
    // Near the end compare clamps to the bytes left, so a word longer than the rest never matches.
    for (std::size_t i = 0; i < text.size(); i += TextCodec::CharLength(text, i))
        if (text.compare(i, word.size(), word) == 0)
            return i;
    return std::string_view::npos;
}

bool ContainsGbkChar(std::string_view text, const char* pair)
{
    return pair && std::strlen(pair) == 2 && FindWhole(text, pair) != std::string_view::npos;
}

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    // Stepping by characters skips second bytes: in the pair 0xB0 0x41 the 0x41 is not turned into
    // 0x61.
    for (std::size_t i = 0; i < out.size(); i += TextCodec::CharLength(out, i)) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c + 32);
    }
    return out;
}

void TruncateGbk(std::string& text, int n)
{
    // Handled before the cast below, which would turn a negative n into a huge limit.
    if (n < 1) {
        text.clear();
        return;
    }
    text.resize(TextCodec::CutLength(text.data(), text.size(), static_cast<std::size_t>(n)));
}

bool SameName(std::string_view a, std::string_view b)
{
    // Lower-casing ASCII never changes a length, so unequal sizes settle it.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::string FieldText(std::string_view text, std::size_t limit)
{
    // The text ends at its first NUL before the limit applies: five bytes "ab", NUL, "cd" with
    // limit 4 give "ab".
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    return TextCodec::Cut(text, limit);
}

}  // namespace kestrin
