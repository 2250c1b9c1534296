/*
 * Tests the Qt side of the view: the overlay canvas, the frame widget and the path from engine to
 * screen. The canvas tests fill a buffer with the overlay key, draw into it and look at which
 * pixels changed, so a pixel drawn as the key would count as missing. The widget test checks row
 * pitch and the black border. The splash test drives the frame loop with a clock of its own and
 * compares frames with and without the rate text. App must run before a Qt font or widget is used.
 */
#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/view/qt/FrameWidget.h"
#include "kestrin/view/tests/TestPngFile.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/qt/QtOverlayCanvas.h"
#include "kestrin/view/tests/FrameGlobals.h"
#include "kestrin/view/tests/ViewFixture.h"
#include "kestrin/view/XBitmap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <functional>
#include <memory>

namespace kestrin {

namespace {

constexpr uint32_t kKey = DDrawScreen::kOverlayKey;

// Makes the one QApplication on the first call and returns it after that. The arguments are static
// because QApplication keeps references to them for its whole life.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "kestrin_view_qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Bounds of the changed pixels; the start values lie beyond any real pixel on the far side, so the
// first change sets all four.
struct Box {
    int changed = 0, keyInside = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

Box Scan(const std::vector<uint32_t>& px, int w, int h)
{
    Box b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[static_cast<std::size_t>(y) * w + x] != kKey) {
                ++b.changed;
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    // With nothing changed, y1 is still -1 and the loop does not run.
    for (int y = std::max(b.y0, 0); y <= b.y1; ++y)
        for (int x = std::max(b.x0, 0); x <= b.x1; ++x)
            b.keyInside += px[static_cast<std::size_t>(y) * w + x] == kKey;
    return b;
}

TEST(QtOverlayCanvasTest, TextLandsAtItsCellAndNeverAsTheKey)
{
    App();
    struct { bool transparent; uint8_t r, g, b; bool boxFilled; } cases[] = {
        {false, 0, 0, 0, true},    // a fresh canvas: black on opaque white
        {true, 0, 0, 0, false},    // black glyphs alone still show
        {true, 255, 255, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.transparent ? "transparent" : "opaque") << " rgb " << int(c.r) << ","
                                        << int(c.g) << "," << int(c.b));
        const int w = 200, h = 60;
        std::vector<uint32_t> px(w * h, kKey);
        {
            // The canvas lives in an inner block, so painting has ended before the pixels are
            // read.
            QtOverlayCanvas canvas(px.data(), w, h, w);
            canvas.SetTransparentBackground(c.transparent);
            if (c.transparent)
                canvas.SetTextColor(c.r, c.g, c.b);
            canvas.TextOut(20, 10, "fps 60.05 江湖");
        }
        Box b = Scan(px, w, h);
        // Glyph shapes depend on the installed font, so the limits are loose; the position limits
        // follow from the start at (20, 10).
        EXPECT_GT(b.changed, 50);
        EXPECT_GE(b.x0, 20);
        EXPECT_GE(b.y0, 10);
        EXPECT_LT(b.y1, 10 + 20);
        if (c.boxFilled) {
            EXPECT_EQ(b.keyInside, 0);
        } else {
            EXPECT_GT(b.keyInside, 0); // the background between glyphs stays see-through
        }
    }
}

struct ShapeCase {
    const char* what;
    std::function<void(OverlayCanvas&)> draw;
    CanvasRect inside; // every drawn pixel lies here
    int minChanged, maxChanged;
    uint32_t colour; // 0: any
    int cx, cy;      // a point that must stay untouched, -1 for none
};

class QtCanvasShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(QtCanvasShapeTest, DrawsWhereAsked)
{
    App();
    const ShapeCase& c = GetParam();
    const int w = 100, h = 60;
    std::vector<uint32_t> px(w * h, kKey);
    {
        QtOverlayCanvas canvas(px.data(), w, h, w);
        c.draw(canvas);
    }
    int changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[static_cast<std::size_t>(y) * w + x];
            if (p == kKey)
                continue;
            ++changed;
            EXPECT_TRUE(x >= c.inside.left && x < c.inside.right && y >= c.inside.top && y < c.inside.bottom)
                << c.what << " drew at " << x << "," << y;
            if (c.colour) {
                EXPECT_EQ(p, c.colour) << c.what;
            }
        }
    EXPECT_GE(changed, c.minChanged) << c.what;
    EXPECT_LE(changed, c.maxChanged) << c.what;
    if (c.cx >= 0) {
        EXPECT_EQ(px[static_cast<std::size_t>(c.cy) * w + c.cx], kKey) << c.what;
    }
}

// The fill covers 10 x 5 = 50 pixels; the frame has two rows of 10 and two sides of 3 more, 26.
// The line from 5 to 50 has 46 pixels, with one of play for its ends. The ellipse's bounds are one
// pixel wider than its rectangle for the 2-pixel pen. Colour 0 is given where the shade is not
// tested, and the empty fill must leave no pixel changed.
INSTANTIATE_TEST_SUITE_P(
    Shapes, QtCanvasShapeTest,
    ::testing::Values(
        // black fill still shows: it is written one step off the key
        ShapeCase{"fill", [](OverlayCanvas& o) { o.FillRect({10, 10, 20, 15}, {0, 0, 0}); }, {10, 10, 20, 15}, 50, 50,
                  0xFF000001u, -1, -1},
        ShapeCase{"frame", [](OverlayCanvas& o) { o.FrameRect({10, 10, 20, 15}, {0, 255, 15}); }, {10, 10, 20, 15}, 26,
                  26, 0xFF00FF0Fu, 15, 12},
        ShapeCase{"line", [](OverlayCanvas& o) { o.Line(5, 30, 50, 30, {80, 255, 120}, 1); }, {5, 29, 51, 32}, 45, 47,
                  0xFF50FF78u, -1, -1},
        ShapeCase{"ellipse", [](OverlayCanvas& o) { o.Ellipse({10, 10, 51, 25}, {70, 210, 255}, 2); },
                  {9, 9, 52, 26}, 60, 400, 0, 30, 17},
        ShapeCase{"emptyFill", [](OverlayCanvas& o) { o.FillRect({10, 10, 10, 30}, {1, 2, 3}); }, {0, 0, 0, 0}, 0, 0,
                  0, -1, -1},
        ShapeCase{"centredText",
                  [](OverlayCanvas& o) {
                      o.SetTransparentBackground(true);
                      o.SetTextColor(255, 215, 35);
                      o.DrawTextCentred({0, 0, 100, 60}, "江湖");
                  },
                  {30, 15, 70, 45}, 20, 600, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(QtOverlayCanvasTest, FontsExtentsAndSavedState)
{
    App();
    std::vector<uint32_t> px(200 * 60, kKey);
    QtOverlayCanvas canvas(px.data(), 200, 60, 200);
    const CanvasSize plain = canvas.TextExtent("名字");
    CanvasFont big("宋体", 24, false), bold("SimSun", 24, true);
    canvas.SelectFont(&big);
    const CanvasSize large = canvas.TextExtent("名字");
    canvas.SelectFont(&bold);
    const CanvasSize heavy = canvas.TextExtent("名字");
    // Null goes back to the default font, so the first width is expected again.
    canvas.SelectFont(nullptr);
    EXPECT_GT(large.width, plain.width);
    EXPECT_GT(large.height, plain.height);
    EXPECT_GE(heavy.width, large.width);
    EXPECT_EQ(canvas.TextExtent("名字").width, plain.width);

    canvas.SetTextColor(255, 0, 0);
    canvas.Save();
    // Changed after Save, so if Restore failed, blue pixels or a wider text would show up.
    canvas.SetTextColor(0, 0, 255);
    canvas.SelectFont(&big);
    canvas.Restore();
    // An opaque cell would be white, and white has a full blue channel that the count below would
    // take for blue text.
    canvas.SetTransparentBackground(true);
    EXPECT_EQ(canvas.TextExtent("名字").width, plain.width);
    canvas.TextOut(0, 0, "名字");
    // Painting ends here, as the canvas outlives the reading of the pixels.
    canvas.Painter().end();
    int red = 0, blue = 0;
    for (uint32_t p : px) {
        if (p == kKey)
            continue;
        red += ((p >> 16) & 0xFF) > 0x80 && (p & 0xFF) < 0x40;
        blue += (p & 0xFF) > 0x80;
    }
    EXPECT_GT(red, 5);
    EXPECT_EQ(blue, 0);
}

TEST(FrameWidgetTest, KeepsTheFrameAndReportsTrueColour)
{
    App();
    FrameWidget widget;
    EXPECT_EQ(widget.DisplayDepth(), 32);
    // The 9s are row padding and must not reach the frame.
    std::vector<uint32_t> px = {1, 2, 3, 9, 4, 5, 6, 9}; // 3x2 at pitch 4
    widget.ShowFrame(px.data(), 3, 2, 4);
    ASSERT_EQ(widget.LastFrame().size(), QSize(3, 2));
    // Row 1 starts at index 4, so (2, 1) is index 6, value 6; the mask drops the alpha byte.
    EXPECT_EQ(widget.LastFrame().pixel(2, 1) & 0xFFFFFF, 6u);
    EXPECT_EQ(widget.LastFrame().pixel(0, 1) & 0xFFFFFF, 4u);

    // Painted larger than the frame: the frame at the top left, black around it.
    widget.resize(6, 4);
    // grab paints through paintEvent, so the widget need not be on screen.
    QImage shot = widget.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(6, 4));
    EXPECT_EQ(shot.pixel(2, 1) & 0xFFFFFF, 6u);
    EXPECT_EQ(shot.pixel(5, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(0, 3) & 0xFFFFFF, 0u);
}

// Renders the boot splash with the frame-rate text the way the client does and keeps
// the frames as pictures in the build folder for a person to look at.
class SplashFrameTest : public ViewFixture, public ::testing::WithParamInterface<int> {
protected:
    // The display state is global and the test changes it, so it is kept here and put back in
    // TearDown.
    void SetUp() override
    {
        ViewFixture::SetUp();
        App();
        saved = theDisplayState;
    }
    void TearDown() override
    {
        FrameGlobals::Release();
        theDisplayState = saved;
        ViewFixture::TearDown();
    }
    DisplayState saved;
};

TEST_P(SplashFrameTest, SplashWithFrameRate)
{
    const int mode = GetParam();
    // A splash picture: a sky gradient with a dark band and a red mark at the top left.
    std::vector<uint32_t> splash(384 * 320);
    // The channels reach at most 119, 186 and 223, so none spills over into the next.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 384; ++x)
            splash[y * 384 + x] = 0xFF000000u | uint32_t(40 + y / 4) << 16 | uint32_t(80 + y / 3) << 8 |
                                  uint32_t(y > 220 && y < 260 ? 30 : 160 + x / 6);
    for (int y = 40; y < 60; ++y)
        for (int x = 300; x < 340; ++x)
            splash[y * 384 + x] = 0xFFC00000;
    std::filesystem::create_directories(root + "/GameData/Wnd");
    TestPngFile::WriteRgb(root + "/GameData/Wnd/wnd.png", 384, 320, splash);

    theDisplayState.ApplyDisplayMode(mode);
    ResetEngineState();
    FrameWidget widget;
    widget.resize(theDisplayState.viewWidth, theDisplayState.viewHeight);
    theEngine.gameViewWindow = &widget;
    theEngine.screen = new DDrawScreen;
    theEngine.screen->SetCanvasFactory(QtOverlayCanvas::Factory());
    ASSERT_TRUE(theEngine.screen->Init());
    theEngine.splash = new XBitmap;
    ASSERT_TRUE(theEngine.splash->LoadPng("GameData\\Wnd\\wnd.png"));
    theEngine.ShowFps = 1;
    PreLoginRender = 1;
    AppActive = 1;
    uint32_t now = 0;
    // The clock reads now by reference, so the loop below decides how time passes and the rate
    // does not depend on the machine.
    SetFrameClock([&] { return now; });
    theFrameCounters = FrameCounters{};
    // 64 steps of 16 ms make 1024 ms, just over a second, at 1000 / 16 = 62.5 frames a second;
    // hence the check for more than 60.
    for (int i = 0; i < 64; ++i) {
        now += 16;
        RenderIfDue(16);
    }
    const QImage& frame = widget.LastFrame();
    ASSERT_EQ(frame.size(), QSize(theDisplayState.viewWidth, theDisplayState.viewHeight));
    const std::string file = std::string(FRAME_OUTPUT_DIR) + "/splash-mode" + std::to_string(mode) + ".png";
    EXPECT_TRUE(frame.save(QString::fromStdString(file)));

    // The red mark is scaled with the picture; the text stays at (5, 5) in display pixels.
    const int sx = 320 * theDisplayState.viewWidth / 384, sy = 50 * theDisplayState.viewHeight / 320;
    // (320, 50) is the middle of the mark, away from its edges; in a 768 x 640 window it would lie
    // at (640, 100).
    EXPECT_EQ(frame.pixel(sx, sy) & 0xFFFFFF, 0xC00000u);
    EXPECT_GT(theFrameCounters.lastRate, 60.0f);

    // The same frame without the rate differs only where the text stands.
    const QImage withText = frame.copy();
    // withText is a copy because the next ShowFrame writes over the widget's image, which frame
    // and plain both refer to.
    theEngine.ShowFps = 0;
    now += 16;
    RenderIfDue(16);
    const QImage& plain = widget.LastFrame();
    ASSERT_EQ(plain.size(), withText.size());
    int inside = 0, outside = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const bool differs = plain.pixel(x, y) != withText.pixel(x, y);
            (x >= 5 && x < 120 && y >= 5 && y < 30 ? inside : outside) += differs;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SplashFrameTest, ::testing::Values(0, 1, 2));

} // namespace

}  // namespace kestrin
