/*
 * Converts GBK names to ASCII by turning each two-byte character into a signed code and looking
 * that up in the syllable table, then adapts the result to asset file names.
 */
#include "kestrin/scene/GbkToPinyin.h"

#include "kestrin/scene/PinyinSyllables.h"

#include <cstdint>

namespace kestrin {

namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to)
{
    // Searching goes on behind the inserted text, so a replacement is not itself replaced.
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
}

} // namespace

std::string GbkToPinyin(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // A lead byte at the end pairs with the terminator.
        const int8_t t = i + 1 < text.size() ? static_cast<int8_t>(text[i + 1]) : 0;
        // Bytes B0 A1 give 256 * (176 - 255) - 95 = -20319.
        const int32_t v = 256 * (static_cast<int32_t>(b) - 255) + t;
        if (v > 0 && v < 160) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // Scanning down finds the last syllable starting at or below v, which relies on ascending
        // starts; a v below them all adds nothing.
        for (int row = kPinyinSyllableCount - 1; row >= 0; --row) {
            if (kPinyinSyllables[row].start <= v) {
                out += kPinyinSyllables[row].syllable;
                break;
            }
        }
        i += 2;
    }
    return out;
}

std::string ConvertAssetName(std::string_view text)
{
    std::string name = GbkToPinyin(text);
    ReplaceAll(name, ".tga", ".png");
    ReplaceAll(name, "---", "");
    return name;
}

}  // namespace kestrin
