/*
 * Holds a picture in memory and copies it, whole or in part, to the view or to another picture.
 * LoadPng or Create gives it pixels; with none, the drawing methods return without drawing. They
 * cut the copy with a ClipRect first and leave the pixels to PixelOps, with the row pitch counted
 * in pixels.
 */
#include "kestrin/view/XBitmap.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/PixelOps.h"
#include "kestrin/view/PngDecoder.h"

#include <cstdint>
#include <new>

namespace kestrin {

XBitmap::~XBitmap() = default;

bool XBitmap::LoadPng(const char* path)
{
    // Decoded into a local vector, so a failed load keeps the picture held before.
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (!DecodePng(path, pixels, w, h))
        return false;
    pixels_.swap(pixels);
    width_ = w;
    height_ = h;
    pixelCount_ = w * h;
    return true;
}

bool XBitmap::Create(int32_t width, int32_t height)
{
    // The pixel count is an int32; a larger picture could not be addressed.
    if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > INT32_MAX)
        return false;
    try {
        pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        DebugTrace("XBitmap::Create %dx%d failed", width, height);
        return false;
    }
    // Set only once the pixels exist, so a failed allocation leaves the sizes as they were.
    width_ = width;
    height_ = height;
    pixelCount_ = width * height;
    DebugTrace("XBitmap::Create %lld bytes", static_cast<long long>(pixelCount_) * 4);
    return true;
}

void XBitmap::BlitToView(int32_t x, int32_t y, uint32_t* view, int32_t pitch) const
{
    ClipRect r{x, y, 0, 0, width_, height_};
    if (!view || pixels_.empty() || !r.Clip(kViewWidth, kViewHeight, 0, width_, height_))
        return;
    PixelOps::Copy(r, pixels_.data(), width_, view, pitch);
}

// A 32-wide block at dx -8 and sx 0 is read from column 8, and 8 + 32 must still fit, so a 32-wide
// picture draws nothing while a 40-wide one gives 24 columns.
void XBitmap::BlitRectToView(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t* view,
                             int32_t pitch) const
{
    ClipRect r{dx, dy, sx, sy, w, h};
    if (!view || pixels_.empty() || !r.ClipWhole(kViewWidth, kViewHeight, width_, height_))
        return;
    PixelOps::Copy(r, pixels_.data(), width_, view, pitch);
}

void XBitmap::CopyRect(const XBitmap& source, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    ClipRect r{dx, dy, sx, sy, w, h};
    if (pixels_.empty() || source.pixels_.empty() || !r.ClipWhole(width_, height_, source.width_, source.height_))
        return;
    PixelOps::Copy(r, source.pixels_.data(), source.width_, pixels_.data(), width_);
}

// Trims the source at the edges: at x -10 a 50-wide source loses its first 10 columns and the rest
// starts at column 0.
void XBitmap::DrawKeyed(const XBitmap& source, int32_t x, int32_t y)
{
    ClipRect r{x, y, 0, 0, source.width_, source.height_};
    if (pixels_.empty() || source.pixels_.empty() || !r.Clip(width_, height_, 0, source.width_, source.height_))
        return;
    PixelOps::CopyKeyed(r, source.pixels_.data(), source.width_, pixels_.data(), width_, colorKey_);
}

}  // namespace kestrin
