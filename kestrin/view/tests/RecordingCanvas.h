/*
 * Turns draw calls into list entries that a test can inspect afterwards. Text colour and font are
 * current state, copied into an entry when text is drawn, so they must be set before
 * DrawTextCentred. Texts and shapes go to separate lists in call order, so the order between a
 * text and a shape is not kept.
 */
#pragma once
#include "kestrin/view/NullCanvas.h"

#include <string>
#include <vector>

namespace kestrin {

class CanvasFont;

// Records what the scene draws on the overlay; texts measure 6 pixels a byte by 12.
class RecordingCanvas : public NullCanvas {
public:
    struct Text {
        CanvasRect rect;
        std::string text;
        CanvasColor colour;
        const CanvasFont* font;
    };
    struct Shape {
        char kind; // 'F' fill, 'R' frame, 'L' line, 'E' ellipse
        CanvasRect rect;
        CanvasColor colour;
        int width;
    };

    void SetTextColor(uint8_t r, uint8_t g, uint8_t b) override { colour_ = {r, g, b}; }
    void SelectFont(const CanvasFont* font) override { font_ = font; }
    CanvasSize TextExtent(std::string_view text) override
    {
        ++measured;
        return {static_cast<int32_t>(text.size()) * 6, 12};
    }
    void DrawTextCentred(const CanvasRect& rect, std::string_view text) override
    {
        texts.push_back({rect, std::string(text), colour_, font_});
    }
    void FillRect(const CanvasRect& r, CanvasColor c) override { shapes.push_back({'F', r, c, 0}); }
    void FrameRect(const CanvasRect& r, CanvasColor c) override { shapes.push_back({'R', r, c, 0}); }
    // The end points are stored as given, start in the first two rect fields and end in the last
    // two, so the second may lie left of or above the first.
    void Line(int x0, int y0, int x1, int y1, CanvasColor c, int w) override { shapes.push_back({'L', {x0, y0, x1, y1}, c, w}); }
    void Ellipse(const CanvasRect& r, CanvasColor c, int w) override { shapes.push_back({'E', r, c, w}); }

    // The recorded texts equal to text.
    std::vector<Text> TextsOf(const std::string& text) const;
    int Count(char kind) const;
    // Leaves measured, the current colour and the font as they were.
    void Clear()
    {
        texts.clear();
        shapes.clear();
    }

    std::vector<Text> texts;
    std::vector<Shape> shapes;
    int measured = 0;

private:
    CanvasColor colour_{0, 0, 0};
    const CanvasFont* font_ = nullptr;
};

}  // namespace kestrin
