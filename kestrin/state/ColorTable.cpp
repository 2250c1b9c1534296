/*
 * Maps colour codes to packed colour numbers. LoadFile reads the whole file and passes it to
 * LoadText, which fills entries_ and sets fileRead_. The two are separate on purpose of use:
 * Lookup turns to the built-in palette while entries_ is empty, whereas Background goes by
 * fileRead_, so a file without a usable entry gives palette colours on black.
 */
#include "kestrin/state/ColorTable.h"

#include "platform/text/DecimalText.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

namespace kestrin {
using namespace ::platform;

namespace {

// Red sits in the lowest byte: Rgb(128, 128, 0) is 128 + 128 * 256 = 32896.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

struct Builtin {
    const char* name;
    uint32_t colour;
};
constexpr Builtin kPalette[] = {
    {"BLK", Rgb(0, 0, 0)},       {"RED", Rgb(128, 0, 0)},   {"GRN", Rgb(0, 128, 0)},   {"YEL", Rgb(128, 128, 0)},
    {"BLU", Rgb(0, 0, 128)},     {"MAG", Rgb(128, 0, 128)}, {"CYN", Rgb(0, 128, 128)}, {"WHT", Rgb(80, 80, 80)},
    {"HIR", Rgb(220, 0, 0)},     {"HIG", Rgb(0, 160, 0)},   {"HIY", Rgb(160, 160, 0)}, {"HIB", Rgb(0, 0, 255)},
    {"HIM", Rgb(255, 0, 255)},   {"HIC", Rgb(0, 160, 160)}, {"HIW", Rgb(128, 128, 128)}, {"COM", Rgb(0, 160, 0)},
};

bool SameFolded(std::string_view a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    // Both must end together, so "RE" does not match "RED".
    return i == a.size() && !b[i];
}

} // namespace

void ColorTable::LoadText(std::string_view text)
{
    fileRead_ = true;
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    // Steps by whole groups of four, so an incomplete group at the end is dropped, and one missing
    // number shifts every later group.
    for (std::size_t t = 0; t + 4 <= tokens.size(); t += 4) {
        if (tokens[t].size() > kNameMax)
            continue;
        // Keeps the low byte, so a value of 300 becomes 44 and cannot spill into the next colour.
        auto low8 = [&](std::size_t k) { return static_cast<uint32_t>(DecimalText::ToInt32(tokens[t + k])) & 0xFF; };
        // A repeated name takes the last colour given, and a second load adds to the entries
        // already there.
        entries_[std::string(tokens[t])] = Rgb(low8(1), low8(2), low8(3));
    }
}

bool ColorTable::LoadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoadText(text);
    return true;
}

std::optional<uint32_t> ColorTable::Lookup(std::string_view code) const
{
    if (!entries_.empty()) {
        // The map's std::less<> lets find take the string_view without building a std::string.
        auto it = entries_.find(code);
        if (it == entries_.end())
            return std::nullopt;
        return it->second;
    }
    for (const Builtin& b : kPalette)
        if (SameFolded(code, b.name))
            return b.colour;
    return std::nullopt;
}

std::optional<uint32_t> ColorTable::Background() const
{
    if (!fileRead_)
        return std::nullopt;
    auto it = entries_.find("GND");
    return it == entries_.end() ? 0u : it->second;
}

}  // namespace kestrin
