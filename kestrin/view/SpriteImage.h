#pragma once
#include "kestrin/view/SpriteSheet.h"

namespace kestrin {

// Frames of a magic effect, with a 40-byte header (frame count int32 at byte 32,
// frame width and height uint16 after it).
class SpriteImage : public SpriteSheet {
public:
    ~SpriteImage() override;
    bool Load(const char* headerPath);
    void DrawFrame(int32_t frame, int32_t x, int32_t y, uint32_t* view, int32_t pitch) const;
};

}  // namespace kestrin
