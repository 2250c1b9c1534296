#pragma once
#include <cstdint>

#include "ViewClip.h"

// The per-pixel loops shared by every picture class, over an already clipped rectangle.
struct PixelOps {
    static void Copy(const ClipRect& r, const uint32_t* src, int32_t srcPitch, uint32_t* dst, int32_t dstPitch);
    static void CopyKeyed(const ClipRect& r, const uint32_t* src, int32_t srcPitch, uint32_t* dst, int32_t dstPitch,
                          uint32_t key);
};
