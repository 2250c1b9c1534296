#pragma once
// Decodes a PNG held in memory through libpng with the expansion transform,
// as the client's loader does.
#include <cstdint>
#include <vector>

struct PngReadBack {
    bool ok = false;
    int width = 0;
    int height = 0;
    int colourType = -1; // after expansion
    int bitDepth = 0;
    std::vector<uint32_t> argb; // only for 8-bit RGB and RGBA

    static PngReadBack Decode(const std::vector<uint8_t>& png);
};
