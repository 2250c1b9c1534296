#pragma once
// Colour codes of the output ("$" and a three-letter name) and the view's
// background, from color.txt or the built-in palette.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

class ColorTable {
public:
    static constexpr std::size_t kNameMax = 39;
    static constexpr const char* kFileName = "color.txt";

    // The text of color.txt: entries of four white-space separated tokens: name, red, green, blue.
    // A name longer than 39 bytes is passed over with its numbers.
    void LoadText(std::string_view text);
    // False when the file is missing (the built-in palette stays).
    bool LoadFile(const std::string& path);

    // Colour as red + 256 green + 65536 blue. With entries from the file
    // only those count, looked up exactly; else the built-in palette,
    // without regard to case.
    std::optional<uint32_t> Lookup(std::string_view code) const;
    // "GND" of the file; black when the file has none; nullopt without a file.
    std::optional<uint32_t> Background() const;
    bool FromFile() const { return !entries_.empty(); }

private:
    std::map<std::string, uint32_t, std::less<>> entries_;
    bool fileRead_ = false;
};

}  // namespace kestrin
