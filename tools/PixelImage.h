#pragma once
// A 0xAARRGGBB picture with the few drawing steps the generated sheets need.
#include <cstdint>
#include <string>
#include <vector>

class PixelImage {
public:
    PixelImage() = default;
    PixelImage(int width, int height, uint32_t fill = 0xFF000000u);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    uint32_t At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    void Set(int x, int y, uint32_t argb);

    // Clipped to the picture.
    void FillRect(int x, int y, int w, int h, uint32_t argb);
    void FrameRect(int x, int y, int w, int h, uint32_t argb);
    // Digits and upper-case letters of a 3x5 block font, scale pixels a dot;
    // other characters leave a blank cell. Returns the width drawn.
    int DrawText(int x, int y, const std::string& text, int scale, uint32_t argb);
    static int TextWidth(const std::string& text, int scale);

    // colour moved percent of the way to other, channel by channel; opaque.
    static uint32_t Mix(uint32_t colour, uint32_t other, int percent);

    // Copies source with its top left corner at (x, y), clipped.
    void Paste(const PixelImage& source, int x, int y);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};
