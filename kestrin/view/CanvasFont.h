#pragma once
#include "kestrin/view/EngineObject.h"

#include <cstdint>
#include <string>

namespace kestrin {

// A font for the overlay canvas (the name-label fonts); the canvas falls back to
// an installed CJK face when the named one is missing.
class CanvasFont : public EngineObject {
public:
    CanvasFont(std::string gbkFace, int32_t pixelHeight, bool bold)
        : face(std::move(gbkFace)), pixelHeight(pixelHeight), bold(bold) {}

    std::string face;
    int32_t pixelHeight;
    bool bold;
};

}  // namespace kestrin
