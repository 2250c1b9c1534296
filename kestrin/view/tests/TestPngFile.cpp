/*
 * Writes a PNG through libpng from raw sample bytes, with an optional palette and transparency.
 * The header, palette and transparency chunks must be set before png_write_info, and the rows
 * follow it. WriteRgb turns packed pixels into samples and hands them to Write.
 */
#include "kestrin/view/tests/TestPngFile.h"

#include <cstdio>
#include <png.h>

namespace kestrin {

void TestPngFile::Write(const std::string& path, int width, int height, int colorType, int bitDepth,
                      const std::vector<uint8_t>& samples, const std::vector<uint8_t>& paletteRgb,
                      const std::vector<uint8_t>& paletteAlpha)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it must be set before the calls
    // that can fail. What was already written stays on disk.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!paletteRgb.empty()) {
        std::vector<png_color> pal;
        // Colours are taken in threes and an incomplete last one is dropped: seven bytes give two
        // entries.
        for (std::size_t i = 0; i + 2 < paletteRgb.size(); i += 3)
            pal.push_back({paletteRgb[i], paletteRgb[i + 1], paletteRgb[i + 2]});
        png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
    }
    if (!paletteAlpha.empty())
        png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // Derived from the data, so it also fits depths below 8 bits, but the height must not be zero.
    // A 2 by 2 RGB picture has 12 / 2 = 6 bytes a row.
    std::size_t rowBytes = samples.size() / static_cast<std::size_t>(height);
    for (int y = 0; y < height; ++y)
        png_write_row(png, samples.data() + rowBytes * static_cast<std::size_t>(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void TestPngFile::WriteRgb(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> samples;
    for (uint32_t p : pixels) {
        samples.push_back(static_cast<uint8_t>(p >> 16));
        samples.push_back(static_cast<uint8_t>(p >> 8));
        samples.push_back(static_cast<uint8_t>(p));
    }
    Write(path, width, height, PNG_COLOR_TYPE_RGB, 8, samples);
}

}  // namespace kestrin
