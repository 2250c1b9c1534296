#include "PixelOps.h"

#include <cstring>

void PixelOps::Copy(const ClipRect& r, const uint32_t* src, int32_t srcPitch, uint32_t* dst, int32_t dstPitch)
{
    const uint32_t* s = src + static_cast<int64_t>(r.sy) * srcPitch + r.sx;
    uint32_t* d = dst + static_cast<int64_t>(r.dy) * dstPitch + r.dx;
    for (int32_t row = 0; row < r.h; ++row, s += srcPitch, d += dstPitch)
        std::memcpy(d, s, static_cast<std::size_t>(r.w) * sizeof(uint32_t));
}

void PixelOps::CopyKeyed(const ClipRect& r, const uint32_t* src, int32_t srcPitch, uint32_t* dst, int32_t dstPitch,
                         uint32_t key)
{
    const uint32_t* s = src + static_cast<int64_t>(r.sy) * srcPitch + r.sx;
    uint32_t* d = dst + static_cast<int64_t>(r.dy) * dstPitch + r.dx;
    for (int32_t row = 0; row < r.h; ++row, s += srcPitch, d += dstPitch)
        for (int32_t x = 0; x < r.w; ++x)
            if (s[x] != key)
                d[x] = s[x];
}
