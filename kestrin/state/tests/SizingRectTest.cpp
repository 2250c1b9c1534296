#include "kestrin/state/SizingRect.h"

#include <gtest/gtest.h>

namespace kestrin {

namespace {

using Edge = SizingRect::Edge;
using Rect = SizingRect::Rect;

// Frame 8 x 40 throughout: every client size below is the rectangle minus it.
constexpr int kFrameW = 8;
constexpr int kFrameH = 40;

TEST(SizingRectTest, KeepsTheClientAt635To520FromTheHeldEdges)
{
    struct Case {
        const char* name;
        Edge edge;
        Rect dragged, want;
    };
    const Case cases[] = {
        // client 800 x 610: the side edges set the height, the others the width.
        {"right edge: 800 wide gives 655 high", Edge::Right, {100, 50, 908, 700}, {100, 50, 908, 745}},
        {"bottom edge: 610 high gives 745 wide", Edge::Bottom, {100, 50, 908, 700}, {100, 50, 853, 700}},
        {"top-left corner: the height gives way, the bottom stays", Edge::TopLeft, {100, 50, 908, 700}, {100, 5, 908, 700}},
        {"top-right corner", Edge::TopRight, {100, 50, 908, 700}, {100, 5, 908, 700}},
        {"bottom-right corner", Edge::BottomRight, {100, 50, 708, 700}, {100, 50, 708, 581}},
        // client 300 wide: raised to 400, 328 high, rebuilt from the right edge.
        {"left edge below the width floor", Edge::Left, {600, 50, 908, 700}, {500, 50, 908, 418}},
        {"bottom-left corner below the width floor", Edge::BottomLeft, {600, 50, 908, 700}, {500, 50, 908, 418}},
        // client 160 high: raised to 300; the width follows from it alone.
        {"top edge below the height floor", Edge::Top, {100, 500, 908, 700}, {100, 360, 474, 700}},
        // client 401 x 329: both candidates 1 away, so the width gives way.
        {"top-left tie moves the left edge", Edge::TopLeft, {499, 331, 908, 700}, {498, 331, 908, 700}},
        {"bottom-right tie moves the right edge", Edge::BottomRight, {499, 331, 908, 700}, {499, 331, 909, 700}},
        {"on the ratio already: a corner changes nothing", Edge::BottomRight, {0, 0, 643, 560}, {0, 0, 643, 560}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect got = SizingRect::Adjust(c.dragged, kFrameW, kFrameH, c.edge);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.right, c.want.right);
        EXPECT_EQ(got.bottom, c.want.bottom);
    }
}

} // namespace

}  // namespace kestrin
