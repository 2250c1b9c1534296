#pragma once
#include <cstdint>
#include <vector>

namespace kestrin {

struct ClipRect;

// A sheet of equally sized frames side by side, described by a binary header file
// whose picture is the same path with ".ini" turned into ".png".
class SpriteSheet {
public:
    virtual ~SpriteSheet();

    int32_t FrameWidth() const { return frameWidth_; }
    int32_t FrameHeight() const { return frameHeight_; }
    int32_t FrameCount() const { return frameCount_; }
    int32_t PixelCount() const { return pixelCount_; }
    int32_t SheetWidth() const { return sheetWidth_; }
    int32_t SheetHeight() const { return sheetHeight_; }
    uint32_t ColorKey() const { return colorKey_; }
    const uint32_t* Pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }

protected:
    // Reads headerSize bytes into header (a short file fails), the frame count, width
    // and height from fieldOffset, then the picture. A header that promises more than
    // the picture holds is cut down to it, so no frame reaches outside the pixels.
    bool LoadSheet(const char* headerPath, uint8_t* header, int32_t headerSize, int32_t fieldOffset);
    // Where frame lands in the view; false when nothing of it is drawn.
    bool PlaceFrame(int32_t frame, int32_t x, int32_t y, const uint32_t* view, ClipRect& r) const;
    void DrawFrameKeyed(int32_t frame, int32_t x, int32_t y, uint32_t* view, int32_t pitch) const;

    int32_t frameHeight_ = 0;
    int32_t frameWidth_ = 0;
    int32_t pixelCount_ = 0;
    int32_t frameCount_ = 0;
    int32_t sheetWidth_ = 0;
    int32_t sheetHeight_ = 0;
    std::vector<uint32_t> pixels_;
    uint32_t colorKey_ = 0;
};

}  // namespace kestrin
