/*
 * Ties the shared sheet loader and keyed drawing to a header whose last eight bytes, from byte 32,
 * hold the frame fields.
 */
#include "kestrin/view/SpriteImage.h"

namespace kestrin {

SpriteImage::~SpriteImage() = default;

bool SpriteImage::Load(const char* headerPath)
{
    uint8_t header[40];
    return LoadSheet(headerPath, header, sizeof header, 32);
}

void SpriteImage::DrawFrame(int32_t frame, int32_t x, int32_t y, uint32_t* view, int32_t pitch) const
{
    DrawFrameKeyed(frame, x, y, view, pitch);
}

}  // namespace kestrin
