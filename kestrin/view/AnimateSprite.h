#pragma once
#include "kestrin/view/SpriteSheet.h"

namespace kestrin {

// Frames of a character model, fighter, ground object or local animation, with an
// 8-byte header (frame count int32, frame width and height uint16).
class AnimateSprite : public SpriteSheet {
public:
    AnimateSprite();
    ~AnimateSprite() override;

    bool Load(const char* headerPath);
    void DrawFrame(int32_t frame, int32_t x, int32_t y, uint32_t* view, int32_t pitch) const;
    // Blends half-and-half with the view where the depth grid puts scenery in front.
    void DrawFrameBehind(int32_t frame, int32_t x, int32_t y, uint32_t* view, int32_t pitch) const;

    // Filled by the table that owns the sheet.
    int32_t id = 0;
    char name[128] = {};

private:
    uint8_t header_[8] = {};
    uint32_t redMask_ = 0x00FF0000;
    uint32_t greenMask_ = 0x0000FF00;
};

}  // namespace kestrin
