#pragma once
#include <cstdint>
#include <vector>

namespace kestrin {

// One 32-bit 0xAARRGGBB picture: the splash, map backgrounds, tiles, buildings.
class XBitmap {
public:
    XBitmap() = default;
    virtual ~XBitmap();

    bool LoadPng(const char* path);
    bool Create(int32_t width, int32_t height);
    void SetColorKey(uint32_t key) { colorKey_ = key; }

    // Opaque copy of the whole picture into the 384x320 view, clipped to the view.
    void BlitToView(int32_t x, int32_t y, uint32_t* view, int32_t pitch) const;
    // Opaque copies of a rectangle, clipped to the destination; nothing at all is drawn
    // when the rectangle does not lie inside its source (see ClipRect::ClipWhole).
    void BlitRectToView(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t* view,
                        int32_t pitch) const;
    void CopyRect(const XBitmap& source, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h);
    // Whole source into this picture, leaving out pixels equal to this picture's key.
    void DrawKeyed(const XBitmap& source, int32_t x, int32_t y);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t PixelCount() const { return pixelCount_; }
    uint32_t ColorKey() const { return colorKey_; }
    uint32_t* Pixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
    const uint32_t* Pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }

private:
    int32_t pixelCount_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
    uint32_t colorKey_ = 0xFF0000F8;
};

}  // namespace kestrin
