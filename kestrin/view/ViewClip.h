#pragma once
#include <cstdint>

namespace kestrin {

// Size of the logical picture that every scene draws into.
constexpr int32_t kViewWidth = 384;
constexpr int32_t kViewHeight = 320;

// A copy of a w x h rectangle from (sx, sy) of a source to (dx, dy) of a
// destination, cut to both; Clip returns false when nothing is left.
struct ClipRect {
    int32_t dx, dy, sx, sy, w, h;

    // Cuts to the source area [srcLeft, srcLeft + srcW) x [0, srcH) and to the destination.
    bool Clip(int32_t dstW, int32_t dstH, int32_t srcLeft, int32_t srcW, int32_t srcH);

    // Cuts to the destination only; false as well when the source rectangle, moved by what
    // was cut at the left and top and taken at its full size, leaves the srcW x srcH source.
    // Tiles are taken from their sheets this way: a block half off its sheet is no tile.
    bool ClipWhole(int32_t dstW, int32_t dstH, int32_t srcW, int32_t srcH);
};

}  // namespace kestrin
