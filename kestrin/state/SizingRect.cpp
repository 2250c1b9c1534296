/*
 * Bends a dragged window rectangle to the 635:520 client shape. The frame is taken off to get the
 * client size, one side is recomputed from the other, then the frame goes back on and the result
 * is laid out from the edges not being held.
 */
#include "kestrin/state/SizingRect.h"

#include "kestrin/state/DisplayState.h"

#include <algorithm>
#include <cstdlib>

namespace kestrin {

bool SizingRect::MovesLeft(Edge edge)
{
    return edge == Edge::Left || edge == Edge::TopLeft || edge == Edge::BottomLeft;
}

bool SizingRect::MovesTop(Edge edge)
{
    return edge == Edge::Top || edge == Edge::TopLeft || edge == Edge::TopRight;
}

SizingRect::Rect SizingRect::Adjust(const Rect& dragged, int frameWidth, int frameHeight, Edge edge)
{
    // The floors come before the ratio, so a top or bottom drag raised to 300 high comes out 366
    // wide.
    int width = std::max(dragged.right - dragged.left - frameWidth, kMinClientWidth);
    int height = std::max(dragged.bottom - dragged.top - frameHeight, kMinClientHeight);
    switch (edge) {
    case Edge::Left:
    case Edge::Right:
        height = MulDiv(width, 520, 635);
        break;
    case Edge::Top:
    case Edge::Bottom:
        width = MulDiv(height, 635, 520);
        break;
    default: {
        // A corner: whichever side needs the smaller change gives way.
        const int forHeight = MulDiv(width, 520, 635);
        // At 800 x 610 the candidates are 655 high (45 away) and 745 wide (55 away), so the height
        // changes; a tie changes the width.
        const int forWidth = MulDiv(height, 635, 520);
        if (std::abs(forHeight - height) < std::abs(forWidth - width))
            height = forHeight;
        else
            width = forWidth;
        break;
    }
    }
    Rect out = dragged;
    if (MovesLeft(edge))
        out.left = out.right - (width + frameWidth);
    else
        out.right = out.left + width + frameWidth;
    if (MovesTop(edge))
        out.top = out.bottom - (height + frameHeight);
    else
        out.bottom = out.top + height + frameHeight;
    return out;
}

}  // namespace kestrin
