#pragma once
#include <cstdint>
#include <string_view>

// Text drawing on the display-sized overlay, in display pixels. A fresh canvas
// draws black text on an opaque white background, as a new device context does.
class OverlayCanvas {
public:
    virtual ~OverlayCanvas() = default;
    virtual void TextOut(int x, int y, std::string_view gbkText) = 0;
    virtual void SetTextColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void SetTransparentBackground(bool transparent) = 0;
};
