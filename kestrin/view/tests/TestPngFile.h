#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// Writes small PNG files for tests; rows are given as raw sample bytes.
struct TestPngFile {
    static void Write(const std::string& path, int width, int height, int colorType, int bitDepth,
                      const std::vector<uint8_t>& samples, const std::vector<uint8_t>& paletteRgb = {},
                      const std::vector<uint8_t>& paletteAlpha = {});
    // An RGB picture from 0xAARRGGBB pixels (alpha dropped).
    static void WriteRgb(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
};

}  // namespace kestrin
