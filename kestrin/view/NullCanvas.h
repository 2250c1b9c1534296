#pragma once
#include "kestrin/view/OverlayCanvas.h"

namespace kestrin {

// A canvas that draws nothing and measures every text as empty: for frames whose
// text does not matter (benchmarks) and as a base for test canvases.
class NullCanvas : public OverlayCanvas {
public:
    void TextOut(int, int, std::string_view) override {}
    void SetTextColor(uint8_t, uint8_t, uint8_t) override {}
    void SetTransparentBackground(bool) override {}
    void SelectFont(const CanvasFont*) override {}
    CanvasSize TextExtent(std::string_view) override { return {0, 0}; }
    void DrawTextCentred(const CanvasRect&, std::string_view) override {}
    void FillRect(const CanvasRect&, CanvasColor) override {}
    void FrameRect(const CanvasRect&, CanvasColor) override {}
    void Line(int, int, int, int, CanvasColor, int) override {}
    void Ellipse(const CanvasRect&, CanvasColor, int) override {}
    void Save() override {}
    void Restore() override {}
};

}  // namespace kestrin
