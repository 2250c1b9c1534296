#include "DDrawScreen.h"
#include "DisplayState.h"
#include "EngineState.h"
#include "FakeView.h"
#include "ViewClip.h"

#include <gtest/gtest.h>

namespace {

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
    static uint32_t Named(int x, int y) { return 0xFF000000u | uint32_t(y) << 12 | uint32_t(x); }

    DisplayState savedDisplay;
    FakeWindow window;
    std::vector<std::string> texts;
};

TEST_F(ScreenTest, DesktopOfAnotherDepthEndsTheProgram)
{
    for (int depth : {16, 24}) {
        FakeWindow shallow(nullptr, depth);
        theEngine.gameViewWindow = &shallow;
        DDrawScreen s;
        EXPECT_FALSE(s.Init());
        EXPECT_EQ(shallow.endMessage, "必须设置32位以上颜色模式!");
        EXPECT_EQ(shallow.endCode, -1);
    }
    theEngine.gameViewWindow = nullptr;
    DDrawScreen s;
    EXPECT_FALSE(s.Init());
}

struct PresentCase {
    int mode;
    int width, height;
};

class PresentTest : public ScreenTest, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(PresentTest, ScalesTheBackBufferAndKeepsOverlayTextUnscaled)
{
    const PresentCase& c = GetParam();
    theDisplayState.ApplyDisplayMode(c.mode);
    DDrawScreen s;
    s.SetCanvasFactory(FakeCanvas::Factory(&texts));
    ASSERT_TRUE(s.Init());
    ASSERT_EQ(s.DisplayWidth(), c.width);
    ASSERT_EQ(s.DisplayHeight(), c.height);
    s.Clear(DDrawScreen::kOverlayKey);
    Pattern(s);
    OverlayCanvas* canvas;
    ASSERT_TRUE(s.GetOverlayDC(canvas));
    canvas->SetTextColor(1, 2, 3);
    canvas->TextOut(c.width - 1, c.height - 1, "x");
    EXPECT_TRUE(s.ReleaseOverlayDC(canvas));
    s.Present();
    ASSERT_EQ(window.frames, 1);
    ASSERT_EQ(window.width, c.width);
    for (int y = 0; y < c.height; y += 7) {
        for (int x = 0; x < c.width; x += 5) {
            if (x != c.width - 1 || y != c.height - 1) {
                ASSERT_EQ(window.At(x, y), Named(x * kViewWidth / c.width, y * kViewHeight / c.height)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(window.At(c.width - 1, c.height - 1), 0xFF010203u);
}

INSTANTIATE_TEST_SUITE_P(Modes, PresentTest,
                         ::testing::Values(PresentCase{0, 384, 320}, PresentCase{1, 576, 480},
                                           PresentCase{2, 664, 553}));

TEST_F(ScreenTest, ResizeDisplayFollowsTheViewWithAMinimum)
{
    DDrawScreen s;
    EXPECT_FALSE(s.ResizeDisplay()); // nothing before Init
    ASSERT_TRUE(s.Init());
    struct { int w, h, wantW, wantH; } cases[] = {{40, 30, 64, 64}, {700, 500, 700, 500}, {-5, 100, 64, 100}};
    for (const auto& c : cases) {
        theDisplayState.viewWidth = c.w;
        theDisplayState.viewHeight = c.h;
        ASSERT_TRUE(s.ResizeDisplay());
        EXPECT_EQ(s.DisplayWidth(), c.wantW);
        EXPECT_EQ(s.DisplayHeight(), c.wantH);
        s.Present();
        EXPECT_EQ(window.width, c.wantW);
    }
}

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
    struct { int textX, textY; bool present; } frames[] = {
        {10, 10, true}, {-1, 0, true}, {20, 30, false}, {-1, 0, true}, {-1, 0, true}, {5, 479, true}, {-1, 0, true},
    };
    std::vector<std::pair<int, int>> shown;
    for (const auto& f : frames) {
        s.Clear(DDrawScreen::kOverlayKey);
        OverlayCanvas* canvas;
        ASSERT_TRUE(s.GetOverlayDC(canvas));
        canvas->SetTextColor(9, 9, 9);
        if (f.textX >= 0)
            canvas->TextOut(f.textX, f.textY, "t");
        s.ReleaseOverlayDC(canvas);
        if (!f.present)
            continue;
        s.Present();
        int count = 0;
        for (uint32_t p : window.frame)
            count += p == 0xFF090909u;
        EXPECT_EQ(count, f.textX >= 0 ? 1 : 0) << "frame with text at " << f.textX << "," << f.textY;
    }
}

} // namespace
