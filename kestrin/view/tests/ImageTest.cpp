/*
 * Tests picture loading and drawing by writing small PNG files and sprite headers into the
 * fixture's root folder, or filling bitmaps in memory, and then reading pixels back. Many source
 * pixels encode where they came from, such as frame and column or a running index, so one
 * comparison shows whether the right one arrived. Sprite and blit tests draw into a View prefilled
 * with a known value and count what changed. The depth tests also set fields of the shared
 * theEngine before calling DrawFrameBehind, and their fixture restores them afterwards.
 */
#include "kestrin/view/AnimateSprite.h"
#include "kestrin/view/DepthCells.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/tests/TestPngFile.h"
#include "kestrin/view/SpriteImage.h"
#include "kestrin/view/ViewClip.h"
#include "kestrin/view/tests/ViewFixture.h"
#include "kestrin/view/XBitmap.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace kestrin {

namespace {

// Marks a pixel as untouched; a drawing that wrote this very value would go uncounted, so no test
// picture may use it.
constexpr uint32_t kBlank = 0x12345678;
constexpr int32_t kPitch = 400; // wider than the view, so pitch mistakes show

struct View {
    std::vector<uint32_t> px = std::vector<uint32_t>(kPitch * kViewHeight, kBlank);
    uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * kPitch + x]; }
    // Bounding box of changed pixels within the view, and a check that nothing beyond it changed.
    int Changed() const
    {
        // The result is the number of changed pixels. Rows are scanned over the full pitch, so a
        // write in the margin right of the view fails the test and is counted as well.
        int n = 0;
        for (int y = 0; y < kViewHeight; ++y)
            for (int x = 0; x < kPitch; ++x)
                if (px[static_cast<std::size_t>(y) * kPitch + x] != kBlank) {
                    EXPECT_LT(x, kViewWidth) << "write outside the view";
                    ++n;
                }
        return n;
    }
};

class ImageTest : public ViewFixture {
protected:
    std::string Path(const std::string& name) const { return root + "/" + name; }

    // A sheet of `frames` frames of w x h: key colour (magenta) at the top left of
    // each frame, elsewhere 0xFF000000 | frame << 16 | column.
    void WriteSheet(const std::string& base, int frames, int w, int h, int headerFrames, int headerW, int headerH,
                    int headerBytes = 8)
    {
        // The picture is built from w, h and frames, while the header takes its own values, so a
        // caller can write a header that disagrees with its picture.
        std::vector<uint32_t> px(static_cast<std::size_t>(frames * w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < frames * w; ++x)
                px[static_cast<std::size_t>(y * frames * w + x)] =
                    (x % w == 0 && y == 0) ? 0xFFFF00FF : 0xFF000000u | uint32_t(x / w) << 16 | uint32_t(x % w);
        TestPngFile::WriteRgb(Path(base + ".png"), frames * w, h, px);
        std::vector<uint8_t> header(40, 0);
        // The frame count takes 4 bytes, then width and height 2 each; this block starts at byte
        // 0, or at 32 in the 40-byte form. A headerBytes of 6 keeps the count and width but cuts
        // off the height.
        int at = headerBytes == 40 ? 32 : 0;
        uint16_t fw = static_cast<uint16_t>(headerW), fh = static_cast<uint16_t>(headerH);
        std::memcpy(&header[at], &headerFrames, 4);
        std::memcpy(&header[at + 4], &fw, 2);
        std::memcpy(&header[at + 6], &fh, 2);
        std::ofstream(Path(base + ".ini"), std::ios::binary)
            .write(reinterpret_cast<const char*>(header.data()), headerBytes == 40 ? 40 : headerBytes);
    }
};

TEST_F(ImageTest, PngPixelConversion)
{
    TestPngFile::Write(Path("rgb.png"), 1, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30});
    TestPngFile::Write(Path("rgba.png"), 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 0});
    // Each 16-bit sample is two bytes, high byte first. The loader must keep the 10 and drop the
    // 99, so the result equals the 8-bit picture.
    TestPngFile::Write(Path("rgb16.png"), 1, 1, PNG_COLOR_TYPE_RGB, 16, {10, 99, 20, 99, 30, 99});
    // Transparency is given for palette entry 0 only: its 128 becomes alpha 0x80, and entry 1
    // stays opaque.
    TestPngFile::Write(Path("pal.png"), 2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {1, 2, 3, 4, 5, 6}, {128});
    struct { const char* name; uint32_t first, last; } cases[] = {
        {"rgb.png", 0xFF0A141E, 0xFF0A141E},
        {"rgba.png", 0x000A141E, 0x000A141E},
        {"RGB16.PNG", 0xFF0A141E, 0xFF0A141E},
        {"pal.png", 0x80010203, 0xFF040506},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XBitmap b;
        ASSERT_TRUE(b.LoadPng(c.name)) << c.name;
        EXPECT_EQ(b.PixelCount(), b.Width() * b.Height());
        EXPECT_EQ(b.Pixels()[0], c.first) << c.name;
        EXPECT_EQ(b.Pixels()[b.PixelCount() - 1], c.last) << c.name;
        EXPECT_EQ(b.ColorKey(), 0xFF0000F8u);
    }
}

TEST_F(ImageTest, RefusedPictures)
{
    TestPngFile::Write(Path("grey.png"), 2, 2, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4});
    TestPngFile::Write(Path("big.png"), 64, 64, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(64 * 64 * 3, 7));
    std::filesystem::resize_file(Path("big.png"), std::filesystem::file_size(Path("big.png")) / 2);
    std::ofstream(Path("text.png")) << "not a picture";
    std::ofstream(Path("tiny.png")) << "\x89P";
    for (const char* name : {"grey.png", "big.png", "text.png", "tiny.png", "none.png"}) {
        SCOPED_TRACE(name);
        XBitmap b;
        EXPECT_FALSE(b.LoadPng(name)) << name;
        EXPECT_EQ(b.Pixels(), nullptr) << name;
    }
}

TEST_F(ImageTest, SpriteFramesClippedAndKeyed)
{
    std::filesystem::create_directories(Path("GameData"));
    WriteSheet("GameData/m", 3, 32, 8, 3, 32, 8);
    AnimateSprite s;
    // The name differs from the written GameData/m.ini in case and separator, so the lookup has to
    // match regardless of both.
    ASSERT_TRUE(s.Load("gamedata\\M.ini"));
    EXPECT_EQ(s.FrameCount(), 3);
    EXPECT_EQ(s.ColorKey(), 0xFFFF00FFu);

    // drawn is visible columns times visible rows, less a visible key pixel. At x -10, 10 of 32
    // columns are cut, leaving 22 * 8, and the key pixel goes with them; at x 380 only 384 - 380 =
    // 4 columns fit. Frames 3 and -1 are out of range and draw nothing.
    struct { int frame, x, y, drawn, firstViewCol, firstSrcCol; } cases[] = {
        {1, -10, 0, 22 * 8, 0, 10},
        {1, 380, 0, 4 * 8 - 1, 381, 1}, // column 0 of row 0 is the key
        {0, 0, 320, 0, 0, 0},
        {3, 0, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0, 0},
        {2, 100, -7, 32, 100, 0}, // only the last row, which has no key pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " at " << c.x << "," << c.y);
        View v;
        s.DrawFrame(c.frame, c.x, c.y, v.px.data(), kPitch);
        EXPECT_EQ(v.Changed(), c.drawn) << c.frame << "@" << c.x << "," << c.y;
        if (c.drawn) {
            int row = c.y < 0 ? 0 : c.y;
            EXPECT_EQ(v.at(c.firstViewCol, row), 0xFF000000u | uint32_t(c.frame) << 16 | uint32_t(c.firstSrcCol));
        }
    }
    s.DrawFrame(0, 0, 0, nullptr, kPitch); // no view: nothing
}

TEST_F(ImageTest, SpriteHeaderIsHeldToItsPicture)
{
    WriteSheet("over", 2, 16, 8, 9, 16, 8);   // promises 9 frames
    WriteSheet("tall", 2, 16, 8, 2, 40, 50);  // frame bigger than the sheet
    WriteSheet("short", 2, 16, 8, 2, 16, 8, 6);
    AnimateSprite over, tall, shortHeader;
    // The 32-pixel-wide picture holds 32 / 16 = 2 frames, so the promised 9 are cut to 2. A frame
    // of 40 x 50 shrinks to the whole sheet, 32 x 8, which leaves room for one.
    ASSERT_TRUE(over.Load("over.ini"));
    EXPECT_EQ(over.FrameCount(), 2);
    ASSERT_TRUE(tall.Load("tall.ini"));
    EXPECT_EQ(tall.FrameWidth(), 32);
    EXPECT_EQ(tall.FrameHeight(), 8);
    EXPECT_EQ(tall.FrameCount(), 1);
    EXPECT_FALSE(shortHeader.Load("short.ini"));
    for (AnimateSprite* s : {&over, &tall}) {
        SCOPED_TRACE((s == &over ? "over" : "tall"));
        View v;
        for (int f = 0; f < 9; ++f) {
            s->DrawFrame(f, 0, 0, v.px.data(), kPitch);
            s->DrawFrameBehind(f, 0, 0, v.px.data(), kPitch);
        }
        EXPECT_GT(v.Changed(), 0);
    }
}

TEST_F(ImageTest, SpriteImageReadsTheFortyByteHeader)
{
    WriteSheet("fx", 4, 8, 8, 4, 8, 8, 40);
    SpriteImage s;
    ASSERT_TRUE(s.Load("fx.ini"));
    EXPECT_EQ(s.FrameCount(), 4);
    EXPECT_EQ(s.FrameWidth(), 8);
    View v;
    s.DrawFrame(3, 0, 0, v.px.data(), kPitch);
    EXPECT_EQ(v.Changed(), 63);
    EXPECT_EQ(v.at(1, 0), 0xFF030001u);
}

TEST(XBitmapTest, BlitRectToViewDrawsOnlyARectangleInsideThePicture)
{
    XBitmap big;
    ASSERT_TRUE(big.Create(1000, 1000));
    // Each pixel stores its own index, y * 1000 + x, which stays below 2^24 and leaves the alpha
    // byte intact. A blit cut by 5 rows at the top thus starts with 5000.
    for (int i = 0; i < big.PixelCount(); ++i)
        big.Pixels()[i] = 0xFF000000u | static_cast<uint32_t>(i);
    // The rectangle is checked at its requested size, before the view's bottom edge cuts it: from
    // row 671, 330 rows end at 1001 and are refused, though the 320 visible ones would fit. An
    // at00 of 0 skips the pixel check.
    struct { const char* name; int dx, dy, sx, sy, w, h, drawn; uint32_t at00; } cases[] = {
        {"fills the view", 0, 0, 0, 0, 400, 330, 384 * 320, 0xFF000000u},
        {"ends at the right edge", 0, 0, 600, 0, 400, 330, 384 * 320, 0xFF000000u | 600u},
        {"leaves at the right", 0, 0, 700, 0, 400, 330, 0, 0},
        {"leaves at the bottom", 0, 0, 0, 671, 400, 330, 0, 0},
        {"starts left of it", 10, 0, -10, 0, 50, 10, 0, 0},
        {"starts above it", 0, 10, 0, -1, 50, 10, 0, 0},
        {"far outside", 0, 0, 2000, 0, 50, 50, 0, 0},
        // cut at the view's left: the source moves along and must still hold the full width
        {"cut at the left", -10, 0, 0, 0, 50, 10, 40 * 10, 0xFF000000u | 10u},
        {"cut at the left, shifted out", -10, 0, 960, 0, 50, 10, 0, 0},
        {"cut at the top", 0, -5, 0, 0, 20, 10, 20 * 5, 0xFF000000u | 5000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        big.BlitRectToView(c.dx, c.dy, c.sx, c.sy, c.w, c.h, v.px.data(), kPitch);
        EXPECT_EQ(v.Changed(), c.drawn);
        if (c.at00) {
            EXPECT_EQ(v.at(0, 0), c.at00);
        }
    }
    XBitmap small;
    ASSERT_TRUE(small.Create(100, 50));
    View v;
    small.BlitRectToView(0, 0, 0, 0, 384, 320, v.px.data(), kPitch);
    EXPECT_EQ(v.Changed(), 0);
    small.BlitRectToView(0, 0, 0, 0, 100, 50, v.px.data(), kPitch);
    EXPECT_EQ(v.Changed(), 100 * 50);
    // The whole picture is clipped to the view, never refused.
    View w;
    small.BlitToView(350, 300, w.px.data(), kPitch);
    EXPECT_EQ(w.Changed(), 34 * 20);
    View x;
    small.BlitToView(-10, -10, x.px.data(), kPitch);
    EXPECT_EQ(x.Changed(), 90 * 40);
}

TEST(XBitmapTest, CopyRectAndDrawKeyedUseTheDestination)
{
    XBitmap dst, src;
    ASSERT_TRUE(dst.Create(4, 4));
    ASSERT_TRUE(src.Create(3, 1));
    src.Pixels()[0] = 0xFF0000F8; // the destination's key
    src.Pixels()[1] = 0xFF00FF00; // the source's own key
    src.Pixels()[2] = 0xFF123456;
    src.SetColorKey(0xFF00FF00);
    // DrawKeyed skips the destination's key and ignores the source's, so src pixel 0 leaves a gap
    // and pixel 1 is drawn. Pixel 2 would land on column 4 of a 4-wide picture and is cut.
    dst.DrawKeyed(src, 2, 0);
    EXPECT_EQ(dst.Pixels()[2], 0u);
    EXPECT_EQ(dst.Pixels()[3], 0xFF00FF00u);
    // Cut at the destination's right edge.
    dst.CopyRect(src, 2, 3, 0, 0, 3, 1);
    // Row 3 starts at index 12, so column 2 is 14. CopyRect copies the key colour like any other
    // pixel.
    EXPECT_EQ(dst.Pixels()[14], 0xFF0000F8u);
    EXPECT_EQ(dst.Pixels()[15], 0xFF00FF00u);
    dst.CopyRect(src, 0, 2, 1, 0, 2, 1);
    EXPECT_EQ(dst.Pixels()[8], 0xFF00FF00u);
    EXPECT_EQ(dst.Pixels()[9], 0xFF123456u);
    EXPECT_EQ(dst.Pixels()[10], 0u);
    // A source rectangle that runs off the source copies nothing at all.
    dst.CopyRect(src, 0, 1, 1, 0, 5, 1);
    EXPECT_EQ(dst.Pixels()[4], 0u);
    EXPECT_EQ(dst.Pixels()[5], 0u);
    // Cut at the left: the shifted rectangle, at its full width, leaves the source.
    dst.CopyRect(src, -1, 3, 0, 0, 3, 1);
    // Destination -1 moves the source start to 1, and 1 + 3 exceeds the 3 source columns, so even
    // the overlapping part is not copied.
    EXPECT_EQ(dst.Pixels()[12], 0u);
    EXPECT_EQ(dst.Pixels()[13], 0u);
}

TEST(XBitmapTest, CopyRectTakesATileOnlyWhollyInsideItsSheet)
{
    // A 32x16 sheet holds two 16x16 tiles side by side; the third lies half outside.
    XBitmap sheet, background;
    ASSERT_TRUE(sheet.Create(40, 16));
    ASSERT_TRUE(background.Create(64, 16));
    for (int i = 0; i < sheet.PixelCount(); ++i)
        sheet.Pixels()[i] = 0xFF000000u | static_cast<uint32_t>(i % 40);
    // Tile 2 would need columns 32 to 47 of a 40-wide sheet, so it is refused whole and its 8
    // existing columns are not copied either.
    for (int tile = 0; tile < 3; ++tile)
        background.CopyRect(sheet, tile * 16, 0, tile * 16, 0, 16, 16);
    EXPECT_EQ(background.Pixels()[0], 0xFF000000u);
    EXPECT_EQ(background.Pixels()[31], 0xFF00001Fu);
    EXPECT_EQ(background.Pixels()[32], 0u) << "the block at column 32 of a 40-wide sheet is no tile";
    EXPECT_EQ(background.Pixels()[15 * 64 + 39], 0u);
}

TEST(XBitmapTest, CreateRefusesMoreThanAnInt32OfPixels)
{
    XBitmap b;
    ASSERT_TRUE(b.Create(3, 2));
    // 50000 * 50000 is 2,500,000,000, above the int32 limit of 2,147,483,647. The refused call
    // must leave the earlier 3 x 2 picture in place.
    EXPECT_FALSE(b.Create(50000, 50000));
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.PixelCount(), 6);
    EXPECT_FALSE(b.Create(-1, 4));
}

struct Depth : DepthCells {
    std::vector<uint32_t> cells;
    const uint32_t* Cells() const override { return cells.data(); }
    int32_t CellCount() const override { return static_cast<int32_t>(cells.size()); }
};

class BlendTest : public ImageTest {
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        // The whole state is copied after the base SetUp and put back before the base TearDown, so
        // the base cleans up the state it prepared.
        saved = theEngine;
    }
    void TearDown() override
    {
        theEngine = saved;
        ImageTest::TearDown();
    }
    EngineState saved;
};

TEST_F(BlendTest, HalfAndHalfWhereDepthStandsInFront)
{
    // One 2x1 frame: key, then blue 11 or 30.
    for (uint32_t spriteBlue : {11u, 30u}) {
        TestPngFile::WriteRgb(Path("b.png"), 2, 1, {0xFFFF00FF, 0xFF000000 | spriteBlue});
        std::vector<uint8_t> header = {1, 0, 0, 0, 2, 0, 1, 0};
        std::ofstream(Path("b.ini"), std::ios::binary).write(reinterpret_cast<const char*>(header.data()), 8);
        AnimateSprite s;
        ASSERT_TRUE(s.Load("b.ini"));
        Depth depth;
        depth.cells = {0, 5, 0, 0}; // 2 x 2 tiles; cell (1, 0) stands in front
        theEngine.depthGrid = &depth;
        theEngine.mapTilesWide = 2;
        theEngine.mapHeight = 32;
        theEngine.cameraX = 0;
        theEngine.cameraY = 0;
        // Blending averages sprite and background: (11 + 16) / 2 gives 13, 0x0D, rounded down, and
        // (30 + 16) / 2 gives 23, 0x17; the result is opaque. At y 30 the pixel lies in cell (1,
        // 1), which holds 0.
        struct { int x, y; uint32_t want; } cases[] = {
            {15, 0, spriteBlue == 11 ? 0xFF00000Du : 0xFF000017u}, // pixel lands on column 16: blended
            {-1, 0, 0xFF000000u | spriteBlue},                     // column 0: depth 0, drawn as is
            {15, 30, 0xFF000000u | spriteBlue},                    // threshold 1: depth 5 not below
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "sprite blue " << spriteBlue << " at " << c.x << "," << c.y);
            View v;
            for (auto& p : v.px)
                p = 0x00000010; // background blue 16, alpha 0
            s.DrawFrameBehind(0, c.x, c.y, v.px.data(), kPitch);
            EXPECT_EQ(v.at(c.x + 1, c.y), c.want) << spriteBlue << " at " << c.x << "," << c.y;
        }
        // foot below the map's bottom: negative threshold blends every non-zero cell
        theEngine.mapHeight = 0;
        View v;
        s.DrawFrameBehind(0, 15, 0, v.px.data(), kPitch);
        EXPECT_EQ(v.at(16, 0) >> 24, 0xFFu);
        EXPECT_NE(v.at(16, 0), 0xFF000000u | spriteBlue);
        // depth is local to the loop body, so the engine's pointer to it is cleared before it is
        // destroyed.
        theEngine.depthGrid = nullptr;
    }
}

TEST_F(BlendTest, NoDepthRightOfTheMap)
{
    // A 2x1 frame (key, then blue 30) over a map 2 tiles wide and 2 high: cell (0, 1), the
    // first of the second row, stands in front; columns 2 and further are outside the map.
    TestPngFile::WriteRgb(Path("r.png"), 2, 1, {0xFFFF00FF, 0xFF00001E});
    std::vector<uint8_t> header = {1, 0, 0, 0, 2, 0, 1, 0};
    std::ofstream(Path("r.ini"), std::ios::binary).write(reinterpret_cast<const char*>(header.data()), 8);
    AnimateSprite s;
    ASSERT_TRUE(s.Load("r.ini"));
    Depth depth;
    depth.cells = {0, 0, 5, 0};
    theEngine.depthGrid = &depth;
    theEngine.mapTilesWide = 2;
    theEngine.mapHeight = 32;
    theEngine.cameraY = 0;
    // With the camera at 31, frame column 1 falls on map column 32, tile column 2. A lookup
    // without a width check would read index 0 * 2 + 2, which is cell (0, 1) holding 5, and blend
    // wrongly.
    struct { const char* name; int cameraX, y; uint32_t want; } cases[] = {
        {"column 2 of row 0 is outside the map", 31, 0, 0xFF00001Eu},
        {"far right of the map", 16 * 40, 0, 0xFF00001Eu},
        {"cell (0, 1) inside stands in front", -1, 16, 0xFF000017u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.cameraX = c.cameraX;
        View v;
        for (auto& p : v.px)
            p = 0x00000010;
        s.DrawFrameBehind(0, 0, c.y, v.px.data(), kPitch);
        EXPECT_EQ(v.at(1, c.y), c.want);
    }
    // The cell itself, looked up directly.
    EXPECT_EQ(depth.ValueAt(0, 1, 2), 5u);
    // Coordinates outside the map must read as 0. Unchecked, (2, 0) would reach the 5 at index 2,
    // and (0, 2) index 4, past the 4 cells.
    EXPECT_EQ(depth.ValueAt(2, 0, 2), 0u);
    EXPECT_EQ(depth.ValueAt(3, 0, 2), 0u);
    EXPECT_EQ(depth.ValueAt(-1, 1, 2), 0u);
    EXPECT_EQ(depth.ValueAt(0, 2, 2), 0u);
    theEngine.depthGrid = nullptr;
}

} // namespace

}  // namespace kestrin
