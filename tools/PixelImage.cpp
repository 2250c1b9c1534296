/*
 * Draws boxes, outlines, block text and pasted pictures into a row-major pixel array, with pixel
 * (x, y) at y * width_ + x. FrameRect and DrawText put their pixels down through FillRect, and
 * Paste goes through Set, so clipping is decided in those two methods. New colours overwrite old
 * ones; alpha is stored but not blended.
 */
#include "tools/PixelImage.h"

#include <algorithm>

namespace {

// Rows of 3 bits, top first, for '0'-'9' then 'A'-'Z'.
constexpr uint8_t kGlyphs[36][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {7, 4, 4, 4, 7}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7},
    {7, 4, 6, 4, 4}, {7, 4, 5, 5, 7}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 7},
    {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7}, {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {7, 5, 5, 5, 7},
    {7, 5, 7, 4, 4}, {7, 5, 5, 7, 1}, {7, 5, 6, 5, 5}, {7, 4, 7, 1, 7}, {7, 2, 2, 2, 2},
    {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5}, {5, 5, 2, 2, 2},
    {7, 1, 2, 4, 7},
};

// Null for a character outside the table, lower-case letters included. Digits take entries 0 to 9
// and letters follow, so 'C' is entry 12.
const uint8_t* Glyph(char c)
{
    if (c >= '0' && c <= '9') {
        return kGlyphs[c - '0'];
    }
    if (c >= 'A' && c <= 'Z') {
        return kGlyphs[10 + (c - 'A')];
    }
    return nullptr;
}

} // namespace

// pixels_ is sized from the clamped members, so a negative size gives an empty picture. This
// depends on width_ and height_ being declared before pixels_.
PixelImage::PixelImage(int width, int height, uint32_t fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, fill)
{
}

void PixelImage::Set(int x, int y, uint32_t argb)
{
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
        pixels_[static_cast<std::size_t>(y) * width_ + x] = argb;
    }
}

void PixelImage::FillRect(int x, int y, int w, int h, uint32_t argb)
{
    // A box at x = -2 with w = 5 keeps columns 0 to 2, as x0 becomes 0 and x1 is 3.
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width_);
    const int y1 = std::min(y + h, height_);
    for (int row = y0; row < y1; ++row) {
        std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + x0,
                  pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + x1, argb);
    }
}

void PixelImage::FrameRect(int x, int y, int w, int h, uint32_t argb)
{
    FillRect(x, y, w, 1, argb);
    FillRect(x, y + h - 1, w, 1, argb);
    FillRect(x, y, 1, h, argb);
    FillRect(x + w - 1, y, 1, h, argb);
}

int PixelImage::TextWidth(const std::string& text, int scale)
{
    // The gap after the last cell isn't counted: two characters at scale 2 take 2 * 8 - 2 = 14
    // pixels.
    return text.empty() ? 0 : static_cast<int>(text.size()) * 4 * scale - scale;
}

int PixelImage::DrawText(int x, int y, const std::string& text, int scale, uint32_t argb)
{
    int left = x;
    for (char c : text) {
        if (const uint8_t* glyph = Glyph(c)) {
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    // The bit worth 4 is the left dot, so a row value of 6 fills the left and
                    // middle columns.
                    if (glyph[row] & (4 >> col)) {
                        FillRect(left + col * scale, y + row * scale, scale, scale, argb);
                    }
                }
            }
        }
        left += 4 * scale;
    }
    return TextWidth(text, scale);
}

void PixelImage::Paste(const PixelImage& source, int x, int y)
{
    for (int row = 0; row < source.height_; ++row) {
        for (int col = 0; col < source.width_; ++col) {
            Set(x + col, y + row, source.At(col, row));
        }
    }
}

uint32_t PixelImage::Mix(uint32_t colour, uint32_t other, int percent)
{
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((colour >> shift) & 0xFF);
        const int b = static_cast<int>((other >> shift) & 0xFF);
        // Going from 200 to 100 by 25 percent gives 175. percent has to stay within 0 to 100, or a
        // channel can leave its byte and spill into its neighbours.
        result |= static_cast<uint32_t>(a + (b - a) * percent / 100) << shift;
    }
    return result;
}
