#pragma once

namespace kestrin {

// A free-resize drag bent to the 635:520 client of the unscaled layout: the
// dragged window rectangle in, the one to take out, built from the edges the
// user is not holding.
class SizingRect {
public:
    enum class Edge { Left = 1, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Rect&) const = default;
    };

    static constexpr int kMinClientWidth = 400;
    static constexpr int kMinClientHeight = 300;

    // frameWidth/frameHeight: window size minus client size.
    static Rect Adjust(const Rect& dragged, int frameWidth, int frameHeight, Edge edge);

    static bool MovesLeft(Edge edge);
    static bool MovesTop(Edge edge);
};

}  // namespace kestrin
