#include "kestrin/view/PixelOps.h"

#include <cstring>

namespace kestrin {

void PixelOps::Copy(const ClipRect& r, const uint32_t* src, int32_t srcPitch, uint32_t* dst, int32_t dstPitch)
{
    const uint32_t* s = src + static_cast<int64_t>(r.sy) * srcPitch + r.sx;
    uint32_t* d = dst + static_cast<int64_t>(r.dy) * dstPitch + r.dx;
    for (int32_t row = 0; row < r.h; ++row, s += srcPitch, d += dstPitch)
        std::memcpy(d, s, static_cast<std::size_t>(r.w) * sizeof(uint32_t));
}

void PixelOps::Fill(uint32_t* out, std::size_t count, uint32_t value)
{
    // The plain loop is not vectorised at the build's optimisation level, and
    // the frame clears the back buffer and overlay with it every frame.
    typedef uint32_t Lanes __attribute__((vector_size(32)));
    const Lanes v = {value, value, value, value, value, value, value, value};
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        std::memcpy(out + i, &v, sizeof v);
    for (; i < count; ++i)
        out[i] = value;
}

bool PixelOps::KeyedSelect(const uint32_t* over, const uint32_t* under, uint32_t* out, int32_t count, uint32_t key)
{
    // Eight pixels at a time through the compiler's vector types, which every target has.
    typedef uint32_t Lanes __attribute__((vector_size(32)));
    const Lanes keys = {key, key, key, key, key, key, key, key};
    Lanes drawn = {};
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        Lanes o, u;
        std::memcpy(&o, over + x, sizeof o);
        std::memcpy(&u, under + x, sizeof u);
        const Lanes mask = reinterpret_cast<Lanes>(o != keys);
        const Lanes r = (o & mask) | (u & ~mask);
        std::memcpy(out + x, &r, sizeof r);
        drawn |= mask;
    }
    uint32_t any = 0;
    for (int i = 0; i < 8; ++i)
        any |= drawn[i];
    for (; x < count; ++x) {
        const bool visible = over[x] != key;
        out[x] = visible ? over[x] : under[x];
        any |= visible;
    }
    return any != 0;
}

void PixelOps::CopyKeyed(const ClipRect& r, const uint32_t* src, int32_t srcPitch, uint32_t* dst, int32_t dstPitch,
                         uint32_t key)
{
    const uint32_t* s = src + static_cast<int64_t>(r.sy) * srcPitch + r.sx;
    uint32_t* d = dst + static_cast<int64_t>(r.dy) * dstPitch + r.dx;
    // Within one picture overlapping rows need the pixel-by-pixel order.
    const bool apart = src != dst;
    for (int32_t row = 0; row < r.h; ++row, s += srcPitch, d += dstPitch) {
        if (apart) {
            KeyedSelect(s, d, d, r.w, key);
            continue;
        }
        for (int32_t x = 0; x < r.w; ++x)
            if (s[x] != key)
                d[x] = s[x];
    }
}

}  // namespace kestrin
