#pragma once
#include <cstdint>
#include <string_view>

namespace kestrin {

class CanvasFont;

struct CanvasColor {
    uint8_t red, green, blue;
};

// right and bottom are exclusive.
struct CanvasRect {
    int32_t left, top, right, bottom;
};

struct CanvasSize {
    int32_t width, height;
};

// Drawing on the display-sized overlay, in display pixels. A fresh canvas draws
// black text on an opaque white background in the default font, as a new device
// context does.
class OverlayCanvas {
public:
    virtual ~OverlayCanvas() = default;
    // (x, y) is the top left of the text cell.
    virtual void TextOut(int x, int y, std::string_view gbkText) = 0;
    virtual void SetTextColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void SetTransparentBackground(bool transparent) = 0;
    // null selects the default font.
    virtual void SelectFont(const CanvasFont* font) = 0;
    virtual CanvasSize TextExtent(std::string_view gbkText) = 0;
    // One line, centred both ways in the rectangle, in the text colour and font.
    virtual void DrawTextCentred(const CanvasRect& rect, std::string_view gbkText) = 0;
    virtual void FillRect(const CanvasRect& rect, CanvasColor colour) = 0;
    // A one-pixel border inside the rectangle.
    virtual void FrameRect(const CanvasRect& rect, CanvasColor colour) = 0;
    virtual void Line(int x0, int y0, int x1, int y1, CanvasColor colour, int width) = 0;
    // The outline of the ellipse that fits the rectangle, not filled.
    virtual void Ellipse(const CanvasRect& rect, CanvasColor colour, int width) = 0;
    // Keep and bring back the colours, background mode and font.
    virtual void Save() = 0;
    virtual void Restore() = 0;
};

}  // namespace kestrin
