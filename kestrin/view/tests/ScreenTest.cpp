/*
 * Checks how the screen object scales the back buffer to the window and lays the overlay text over
 * it. A frame goes through a fixed order: Clear, fill the locked back buffer, draw on the overlay
 * canvas, release it, then Present, after which the tests read the pixels that the fake window
 * received. Display mode and view size come from the global theDisplayState, and the window from
 * theEngine, so both are set before Init.
 */
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/tests/FakeView.h"
#include "kestrin/view/ViewClip.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin {

namespace {

// The tests change the global display state, so it is saved before and put back after each one.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDisplay = theDisplayState;
        ResetEngineState();
        theEngine.gameViewWindow = &window;
    }
    void TearDown() override
    {
        ResetEngineState();
        theDisplayState = savedDisplay;
    }
    // Fills the back buffer with a pattern that names each pixel.
    static void Pattern(DDrawScreen& s)
    {
        uint32_t* px;
        int32_t pitch;
        ASSERT_TRUE(s.LockBackBuffer(px, pitch));
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                px[y * pitch + x] = 0xFF000000u | uint32_t(y) << 12 | uint32_t(x);
        s.UnlockBackBuffer();
    }
    // Gives each picture position its own opaque colour: x in the low 12 bits, y above them.
    // Position (3, 2) becomes 0xFF002003. It stays unique while both coordinates are below 4096.
    static uint32_t Named(int x, int y) { return 0xFF000000u | uint32_t(y) << 12 | uint32_t(x); }

    DisplayState savedDisplay;
    FakeWindow window;
    std::vector<std::string> texts;
};

// Init must fail for desktops of 16 and 24 bits, and the message and exit code reach the window
// through which the program ends.
TEST_F(ScreenTest, DesktopOfAnotherDepthEndsTheProgram)
{
    for (int depth : {16, 24}) {
        SCOPED_TRACE(testing::Message() << depth << "-bit desktop");
        FakeWindow shallow(nullptr, depth);
        theEngine.gameViewWindow = &shallow;
        DDrawScreen s;
        EXPECT_FALSE(s.Init());
        EXPECT_EQ(shallow.endMessage, "必须设置32位以上颜色模式!");
        EXPECT_EQ(shallow.endCode, -1);
    }
    // The last shallow window died with its loop pass, so the global pointer has to be replaced
    // before the next Init. Without a window Init fails as well.
    theEngine.gameViewWindow = nullptr;
    DDrawScreen s;
    EXPECT_FALSE(s.Init());
}

struct PresentCase {
    int mode;
    int width, height; // forced view size, 0: the mode's own
    bool filtered;
};

// Brings up a screen for one mode and size, and offers Present to push one complete frame through
// it.
class PresentTest : public ScreenTest, public ::testing::WithParamInterface<PresentCase> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        const PresentCase& c = GetParam();
        theDisplayState.ApplyDisplayMode(c.mode);
        // Set after ApplyDisplayMode, so that the forced size replaces the one the mode chose, and
        // before Init, which reads it.
        if (c.width) {
            theDisplayState.viewWidth = c.width;
            theDisplayState.viewHeight = c.height;
        }
        screen.SetCanvasFactory(FakeCanvas::Factory(&texts));
        ASSERT_TRUE(screen.Init());
        // Taken from the screen and not from the test case, as a case with width 0 leaves the size
        // to the mode.
        w = screen.DisplayWidth();
        h = screen.DisplayHeight();
    }
    // Fills the back buffer from f(x, y), draws one overlay pixel at the bottom right, presents.
    void Present(const std::function<uint32_t(int, int)>& f)
    {
        screen.Clear(DDrawScreen::kOverlayKey);
        uint32_t* px;
        // The pitch counts pixels, not bytes, since it indexes a 32-bit pointer; rows may be
        // longer than kViewWidth.
        int32_t pitch;
        ASSERT_TRUE(screen.LockBackBuffer(px, pitch));
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kViewWidth; ++x)
                px[y * pitch + x] = f(x, y);
        screen.UnlockBackBuffer();
        OverlayCanvas* canvas;
        ASSERT_TRUE(screen.GetOverlayDC(canvas));
        canvas->SetTextColor(1, 2, 3);
        // A pixel in the last corner of the display shows that the overlay is addressed in window
        // pixels: stretched with the picture, it would not land there as one exact pixel.
        canvas->TextOut(w - 1, h - 1, "x");
        screen.ReleaseOverlayDC(canvas);
        screen.Present();
        ASSERT_EQ(window.width, w);
        ASSERT_EQ(window.height, h);
        EXPECT_EQ(window.At(w - 1, h - 1), 0xFF010203u) << "overlay text is not scaled";
    }
    // That pixel covers the picture, so the comparisons below leave it out.
    bool IsText(int x, int y) const { return x == w - 1 && y == h - 1; }

    DDrawScreen screen;
    int w = 0, h = 0;
};

TEST_P(PresentTest, NearestPixelInModeZeroElseFiltered)
{
    Present([](int x, int y) { return Named(x, y); });
    if (GetParam().filtered)
        return; // a filter mixes neighbours; its shape is checked below
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!IsText(x, y)) {
                // The division rounds down. In a window twice as wide as the picture, columns 0
                // and 1 both show source column 0, and column 2 shows column 1.
                ASSERT_EQ(window.At(x, y), Named(x * kViewWidth / w, y * kViewHeight / h)) << x << "," << y;
            }
        }
    }
}

// Filter weights that did not add up to one, in the middle or at the borders where neighbours are
// lacking, would shift the colour here.
TEST_P(PresentTest, FlatColourStaysFlat)
{
    Present([](int, int) { return 0xFF4080C0u; });
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!IsText(x, y)) {
                ASSERT_EQ(window.At(x, y), 0xFF4080C0u) << x << "," << y;
            }
        }
    }
}

// Puts a dark and a light half side by side, then one above the other, and walks across the edge.
// Red must not fall along the way, and no channel may leave the range between the two colours, so
// a filter that overshoots at edges fails. The outermost pixels must still have the pure colours.
TEST_P(PresentTest, StepBetweenTwoColoursRisesSteadily)
{
    const uint32_t a = 0xFF102030u, b = 0xFFF0E0D0u;
    for (bool vertical : {false, true}) {
        SCOPED_TRACE((vertical ? "vertical" : "horizontal"));
        Present([&](int x, int y) { return (vertical ? y < 160 : x < 192) ? a : b; });
        const int lines = vertical ? w : h, along = vertical ? h : w;
        // Every 13th line is enough, as all lines of such a picture should look alike.
        for (int line = 0; line < lines; line += 13) {
            int lastRed = 0;
            for (int i = 0; i < along; ++i) {
                const int x = vertical ? line : i, y = vertical ? i : line;
                if (IsText(x, y))
                    continue;
                const uint32_t p = window.At(x, y);
                const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
                ASSERT_GE(red, lastRed) << x << "," << y;
                ASSERT_TRUE(red >= 0x10 && red <= 0xF0 && green >= 0x20 && green <= 0xE0 && blue >= 0x30 &&
                            blue <= 0xD0 && (p >> 24) == 0xFF)
                    << std::hex << p;
                lastRed = red;
            }
            const uint32_t first = window.At(vertical ? line : 0, 0);
            const uint32_t last = window.At(vertical ? line : w - 1, vertical ? h - 1 : line);
            EXPECT_EQ(first, a);
            if (!IsText(vertical ? line : w - 1, vertical ? h - 1 : line)) {
                EXPECT_EQ(last, b);
            }
        }
    }
}

// Mode 0 is expected to pick the nearest pixel even at a forced size; the other modes filter. Mode
// 3 runs at both a large and a small forced size.
INSTANTIATE_TEST_SUITE_P(Modes, PresentTest,
                         ::testing::Values(PresentCase{0, 0, 0, false}, PresentCase{0, 576, 480, false},
                                           PresentCase{1, 0, 0, true}, PresentCase{2, 0, 0, true},
                                           PresentCase{3, 1270, 1040, true}, PresentCase{3, 300, 250, true}));

// Each side is raised to 64 on its own: -5 by 100 becomes 64 by 100. The size is read from the
// global display state at the call, and the next Present already uses it.
TEST_F(ScreenTest, ResizeDisplayFollowsTheViewWithAMinimum)
{
    DDrawScreen s;
    EXPECT_FALSE(s.ResizeDisplay()); // nothing before Init
    ASSERT_TRUE(s.Init());
    struct { int w, h, wantW, wantH; } cases[] = {{40, 30, 64, 64}, {700, 500, 700, 500}, {-5, 100, 64, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        theDisplayState.viewWidth = c.w;
        theDisplayState.viewHeight = c.h;
        ASSERT_TRUE(s.ResizeDisplay());
        EXPECT_EQ(s.DisplayWidth(), c.wantW);
        EXPECT_EQ(s.DisplayHeight(), c.wantH);
        s.Present();
        EXPECT_EQ(window.width, c.wantW);
    }
}

// With neither side positive, Init takes the 576 by 480 picture of mode 1, whereas ResizeDisplay
// above raises a side of -5 to 64.
TEST_F(ScreenTest, ViewSizeOfZeroFallsBackToTheScaledPicture)
{
    theDisplayState.ApplyDisplayMode(1);
    theDisplayState.viewWidth = 0;
    theDisplayState.viewHeight = -1;
    DDrawScreen s;
    ASSERT_TRUE(s.Init());
    EXPECT_EQ(s.DisplayWidth(), 576);
    EXPECT_EQ(s.DisplayHeight(), 480);
}

// The failed request without a factory must not count as handing the canvas out, or the next one
// would fail too. While a canvas is out, a second request and a resize are refused, and releasing
// it twice fails the second time.
TEST_F(ScreenTest, OverlayNeedsACanvasAndIsHandedOutOnce)
{
    DDrawScreen s;
    ASSERT_TRUE(s.Init());
    OverlayCanvas* canvas;
    EXPECT_FALSE(s.GetOverlayDC(canvas)); // no canvas maker installed
    s.SetCanvasFactory(FakeCanvas::Factory(&texts));
    ASSERT_TRUE(s.GetOverlayDC(canvas));
    OverlayCanvas* second;
    EXPECT_FALSE(s.GetOverlayDC(second));
    EXPECT_FALSE(s.ResizeDisplay()); // not while the canvas draws into the overlay
    EXPECT_TRUE(s.ReleaseOverlayDC(canvas));
    EXPECT_FALSE(s.ReleaseOverlayDC(canvas));
}

} // namespace

namespace {

// Text of one frame must not survive into the next, whether or not that frame was presented.
TEST_F(ScreenTest, OverlayTextLastsOneFrame)
{
    theDisplayState.ApplyDisplayMode(1);
    DDrawScreen s;
    s.SetCanvasFactory(FakeCanvas::Factory(&texts));
    ASSERT_TRUE(s.Init());
    // A textX of -1 means a frame without text. Such a frame follows each one with text, because
    // leftovers would show there. The frame at 20,30 is drawn but not presented, so its text has
    // to be gone by the next Clear. Columns 17 and 18 are the last pixel of the first stretch and
    // the first of the second; 575 and 479 are the last column and row.
    struct { int textX, textY; bool present; } frames[] = {
        {10, 10, true}, {-1, 0, true}, {20, 30, false}, {-1, 0, true}, {-1, 0, true}, {5, 479, true}, {-1, 0, true},
        // At either side of where a row's stretches meet (18 pixels each at 576), and at the row's end.
        {17, 40, true}, {-1, 0, true}, {18, 41, true}, {-1, 0, true}, {575, 42, true}, {-1, 0, true},
    };
    std::vector<std::pair<int, int>> shown;
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame with text at " << f.textX << "," << f.textY
                                        << (f.present ? "" : ", not presented"));
        s.Clear(DDrawScreen::kOverlayKey);
        OverlayCanvas* canvas;
        ASSERT_TRUE(s.GetOverlayDC(canvas));
        canvas->SetTextColor(9, 9, 9);
        if (f.textX >= 0)
            canvas->TextOut(f.textX, f.textY, "t");
        s.ReleaseOverlayDC(canvas);
        // The window still holds the frame presented before, so there is nothing new to count.
        if (!f.present)
            continue;
        s.Present();
        int count = 0;
        // Counts over the whole window, so text that is doubled or left in another place is
        // noticed too.
        for (uint32_t p : window.frame)
            count += p == 0xFF090909u;
        EXPECT_EQ(count, f.textX >= 0 ? 1 : 0) << "frame with text at " << f.textX << "," << f.textY;
    }
}

} // namespace

}  // namespace kestrin
