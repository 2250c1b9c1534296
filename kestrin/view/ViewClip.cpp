#include "kestrin/view/ViewClip.h"

#include <algorithm>

namespace kestrin {

namespace {
// Cuts one axis: [s, s+len) within [lo, hi) of the source, [d, d+len) within [0, dstLen).
bool CutAxis(int32_t& d32, int32_t& s32, int32_t& len32, int64_t lo, int64_t hi, int64_t dstLen)
{
    int64_t d = d32, s = s32, len = len32;
    if (s < lo) {
        d += lo - s;
        len -= lo - s;
        s = lo;
    }
    len = std::min(len, hi - s);
    if (d < 0) {
        s -= d;
        len += d;
        d = 0;
    }
    len = std::min(len, dstLen - d);
    if (len <= 0)
        return false;
    d32 = static_cast<int32_t>(d);
    s32 = static_cast<int32_t>(s);
    len32 = static_cast<int32_t>(len);
    return true;
}

// One axis of ClipWhole: the destination cut to [0, dstLen), the source start moved with
// it, and the source [s, s + len) at its full length required inside [0, srcLen).
bool CutAxisWhole(int32_t& d32, int32_t& s32, int32_t& len32, int64_t srcLen, int64_t dstLen)
{
    int64_t d = d32, s = s32, len = len32;
    const int64_t fullLen = len;
    if (d < 0) {
        s -= d;
        len += d;
        d = 0;
    }
    len = std::min(len, dstLen - d);
    if (len <= 0 || s < 0 || s + fullLen > srcLen)
        return false;
    d32 = static_cast<int32_t>(d);
    s32 = static_cast<int32_t>(s);
    len32 = static_cast<int32_t>(len);
    return true;
}
} // namespace

bool ClipRect::Clip(int32_t dstW, int32_t dstH, int32_t srcLeft, int32_t srcW, int32_t srcH)
{
    return CutAxis(dx, sx, w, srcLeft, int64_t(srcLeft) + srcW, dstW) && CutAxis(dy, sy, h, 0, srcH, dstH);
}

bool ClipRect::ClipWhole(int32_t dstW, int32_t dstH, int32_t srcW, int32_t srcH)
{
    return CutAxisWhole(dx, sx, w, srcW, dstW) && CutAxisWhole(dy, sy, h, srcH, dstH);
}

}  // namespace kestrin
