/*
 * Loads a sheet of frames from a header and its picture, then draws single frames into the view,
 * leaving out the colour of the sheet's top left pixel. LoadSheet has to succeed first; until then
 * the pixel vector is empty and PlaceFrame turns down each request.
 */
#include "kestrin/view/SpriteSheet.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/PixelOps.h"
#include "kestrin/view/PngDecoder.h"
#include "kestrin/view/ResourceFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kestrin {

SpriteSheet::~SpriteSheet() = default;

bool SpriteSheet::LoadSheet(const char* headerPath, uint8_t* header, int32_t headerSize, int32_t fieldOffset)
{
    // Emptied first, so a failed reload leaves nothing to draw instead of the old sheet.
    pixels_.clear();
    pixelCount_ = sheetWidth_ = sheetHeight_ = 0;
    {
        ResourceFile file;
        if (!file.Open(headerPath) || file.Read(header, headerSize) != headerSize) {
            DebugTrace("sprite header %s failed", headerPath ? headerPath : "");
            return false;
        }
    }
    uint16_t w, h;
    std::memcpy(&frameCount_, header + fieldOffset, 4);
    std::memcpy(&w, header + fieldOffset + 4, 2);
    std::memcpy(&h, header + fieldOffset + 6, 2);
    frameWidth_ = w;
    frameHeight_ = h;
    DebugTrace("sprite %s frames %d of %dx%d", headerPath, frameCount_, frameWidth_, frameHeight_);

    // Each lower-case ".ini" in the path is turned, in a folder name too; at moves past the text
    // just put in.
    std::string picture = headerPath;
    for (std::size_t at = 0; (at = picture.find(".ini", at)) != std::string::npos; at += 4)
        picture.replace(at, 4, ".png");
    if (!DecodePng(picture.c_str(), pixels_, sheetWidth_, sheetHeight_)) {
        pixels_.clear();
        sheetWidth_ = sheetHeight_ = 0;
        return false;
    }
    pixelCount_ = sheetWidth_ * sheetHeight_;
    frameWidth_ = std::min(frameWidth_, sheetWidth_);
    frameHeight_ = std::min(frameHeight_, sheetHeight_);
    // A 100-pixel sheet of 32-pixel frames holds 100 / 32 = 3 whole frames; a zero width gives
    // none and avoids the division.
    frameCount_ = frameWidth_ > 0 ? std::clamp(frameCount_, 0, sheetWidth_ / frameWidth_) : 0;
    colorKey_ = pixels_[0];
    return true;
}

bool SpriteSheet::PlaceFrame(int32_t frame, int32_t x, int32_t y, const uint32_t* view, ClipRect& r) const
{
    if (pixels_.empty() || !view || frame < 0 || frame >= frameCount_)
        return false;
    // Frame 2 at width 32 starts at column 64, and the clip keeps the copy inside columns 64 to
    // 95.
    int32_t left = frame * frameWidth_;
    r = ClipRect{x, y, left, 0, frameWidth_, frameHeight_};
    return r.Clip(kViewWidth, kViewHeight, left, frameWidth_, frameHeight_);
}

void SpriteSheet::DrawFrameKeyed(int32_t frame, int32_t x, int32_t y, uint32_t* view, int32_t pitch) const
{
    ClipRect r;
    if (PlaceFrame(frame, x, y, view, r))
        PixelOps::CopyKeyed(r, pixels_.data(), sheetWidth_, view, pitch, colorKey_);
}

}  // namespace kestrin
