/*
 * Draws animation frames from a sheet into a 32-bit view, either plainly or partly hidden by
 * scenery. Load must succeed first, as it brings in the sheet. DrawFrameBehind clips the frame,
 * then checks each visible pixel against the depth grid, reading the camera and map from
 * theEngine.
 */
#include "kestrin/view/AnimateSprite.h"

#include "kestrin/view/DepthCells.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/ViewClip.h"

namespace kestrin {

namespace {
// Rounds down for negatives too: -1 gives -1 and -17 gives -2. Plain division would put -1 in cell
// 0.
int32_t FloorDiv16(int32_t v)
{
    return v >= 0 ? v / 16 : -((15 - v) / 16);
}
} // namespace

AnimateSprite::AnimateSprite() = default;
AnimateSprite::~AnimateSprite() = default;

bool AnimateSprite::Load(const char* headerPath)
{
    if (!LoadSheet(headerPath, header_, sizeof header_, 0))
        return false;
    redMask_ = 0x00FF0000;
    greenMask_ = 0x0000FF00;
    return true;
}

void AnimateSprite::DrawFrame(int32_t frame, int32_t x, int32_t y, uint32_t* view, int32_t pitch) const
{
    DrawFrameKeyed(frame, x, y, view, pitch);
}

void AnimateSprite::DrawFrameBehind(int32_t frame, int32_t x, int32_t y, uint32_t* view, int32_t pitch) const
{
    ClipRect r;
    if (!PlaceFrame(frame, x, y, view, r))
        return;
    const EngineState& e = theEngine;
    // Distance from the frame's bottom edge to the map's bottom. With map height 1000, camera 200,
    // y 100 and frame height 50 it is 650: a cell of 600 blends, one of 650 does not.
    const uint32_t threshold = static_cast<uint32_t>(e.mapHeight - frameHeight_ - e.cameraY - y);
    auto depthAt = [&](int32_t col, int32_t row) -> uint32_t {
        return e.depthGrid ? e.depthGrid->ValueAt(col, row, e.mapTilesWide) : 0;
    };
    for (int32_t j = 0; j < r.h; ++j) {
        const uint32_t* s = pixels_.data() + static_cast<int64_t>(r.sy + j) * sheetWidth_ + r.sx;
        int32_t vy = r.dy + j;
        uint32_t* d = view + static_cast<int64_t>(vy) * pitch + r.dx;
        int32_t row = FloorDiv16(e.cameraY + vy);
        if (row < 0)
            row = 0;
        // No pixel maps to this column, so the first opaque one fetches its depth; after that the
        // grid is read once per 16-pixel cell.
        int32_t lastCol = INT32_MIN;
        uint32_t depth = 0;
        for (int32_t i = 0; i < r.w; ++i) {
            uint32_t sp = s[i];
            if (sp == colorKey_)
                continue;
            int32_t col = FloorDiv16(e.cameraX + r.dx + i);
            if (col != lastCol) {
                lastCol = col;
                depth = depthAt(col, row);
            }
            // Zero means no scenery here, which also covers a missing grid.
            if (depth == 0 || depth >= threshold) {
                d[i] = sp;
                continue;
            }
            uint32_t bg = d[i];
            // Signed, because the sprite may be darker than the view: 100 and 40 give 100 + (-60
            // >> 1) = 70.
            auto half = [](int32_t b, int32_t f) { return static_cast<uint32_t>(b + ((f - b) >> 1)); };
            uint32_t red =
                half(static_cast<int32_t>((bg & redMask_) >> 16), static_cast<int32_t>((sp & redMask_) >> 16));
            uint32_t green =
                half(static_cast<int32_t>((bg & greenMask_) >> 8), static_cast<int32_t>((sp & greenMask_) >> 8));
            uint32_t blue = half(static_cast<int32_t>(bg & 0xFF), static_cast<int32_t>(sp & 0xFF));
            d[i] = 0xFF000000u | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
        }
    }
}

}  // namespace kestrin
