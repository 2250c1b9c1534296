#pragma once
// Writes PNG files through libpng, byte for byte the same for the same
// picture (fixed compression settings, no time chunk).
#include "tools/PixelImage.h"

#include <cstdint>
#include <string>
#include <vector>

class PngWriter {
public:
    enum class Format {
        Rgb,       // colour type 2, alpha dropped
        Rgba,      // colour type 6
        Palette,   // colour type 3, with a transparency chunk when any alpha is below 255
        Gray,      // colour type 0, 8 bits, from the green channel
        GrayAlpha, // colour type 4, 8 bits
        Rgb16,     // colour type 2, 16 bits a channel
    };

    static bool Encode(const PixelImage& image, Format format, std::vector<uint8_t>& png,
                       std::string* error = nullptr);
};
