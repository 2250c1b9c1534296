// The filtered present against the two-tap filter worked out pixel by pixel, on
// noise, at sizes that leave odd columns after every group of four; and the keyed
// copy against its per-pixel rule.
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/tests/FakeView.h"
#include "kestrin/view/PixelOps.h"
#include "kestrin/view/ViewClip.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kestrin {

namespace {

struct Tap {
    int first, second;
    uint32_t weight;
};

// Centre of display pixel i of n on a source of size, in 1/256 steps, clamped to the edges.
Tap TapFor(int i, int n, int size)
{
    // Pixel centres are matched, (i + 1/2) * size / n - 1/2, all scaled by 256. With size 2 and n
    // 4 the centres are -64, 64, 192 and 320: the first is clamped to 0, the next two mix source
    // pixels 0 and 1 at weights 64 and 192, and the last falls on the edge pixel 1.
    const int64_t centre = (2 * int64_t(i) + 1) * size * 128 / n - 128;
    const int64_t pos = centre < 0 ? 0 : centre;
    Tap t{int(pos / 256), 0, uint32_t(pos % 256)};
    // The last source pixel has no right-hand neighbour, so both taps name it and the weight is 0;
    // no tap ever reads past the row or the last line.
    if (t.first >= size - 1)
        t = {size - 1, size - 1, 0};
    else
        t.second = t.first + 1;
    return t;
}

uint32_t Blend(uint32_t p, uint32_t q, uint32_t w)
{
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t a = p >> (8 * c) & 0xFF, b = q >> (8 * c) & 0xFF;
        // The division comes before the shift and cuts the fraction off. 0x10 and 0x30 at weight
        // 64 give (16 * 192 + 48 * 64) / 256 = 24, or 0x18. The two shares add up to 256, so a
        // channel stays within 8 bits and can't spill into the next.
        r |= (a * (256 - w) + b * w) / 256 << (8 * c);
    }
    return r;
}

struct Size {
    int width, height;
};

class FilteredPresentTest : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override
    {
        // The display state is global, so it is kept here and put back in TearDown for the tests
        // that run afterwards.
        savedDisplay = theDisplayState;
        ResetEngineState();
        theEngine.gameViewWindow = &window;
        theDisplayState.ApplyDisplayMode(3);
        theDisplayState.viewWidth = GetParam().width;
        theDisplayState.viewHeight = GetParam().height;
        // The factory hands the overlay's pixel pointer to the test, which then writes the overlay
        // directly; the canvas itself is never drawn on.
        screen.SetCanvasFactory([this](uint32_t* pixels, int32_t, int32_t, int32_t) -> std::unique_ptr<OverlayCanvas> {
            overlay = pixels;
            return std::make_unique<NullCanvas>();
        });
        ASSERT_TRUE(screen.Init());
        w = screen.DisplayWidth();
        h = screen.DisplayHeight();
        ASSERT_EQ(w, GetParam().width);
        ASSERT_EQ(h, GetParam().height);
    }
    void TearDown() override
    {
        ResetEngineState();
        theDisplayState = savedDisplay;
    }

    DisplayState savedDisplay;
    FakeWindow window;
    DDrawScreen screen;
    uint32_t* overlay = nullptr;
    int w = 0, h = 0;
};

TEST_P(FilteredPresentTest, NoiseUnderAnOverlayMatchesTheFilterPixelByPixel)
{
    // Seeding from the size gives each size its own noise, the same on every run.
    std::mt19937 rng(GetParam().width * 7919 + GetParam().height);
    // The kind of a row moves on with the frame: row 1 has a few pixels in frame 0 and is mostly
    // drawn on in frame 1. Anything kept from the first frame would show up in the second.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        screen.Clear(DDrawScreen::kOverlayKey);
        uint32_t* back;
        int32_t pitch;
        ASSERT_TRUE(screen.LockBackBuffer(back, pitch));
        // The noise covers the padding after each row too. The expected values below are read
        // through this same pointer after the unlock, so the buffer has to stay in place and
        // Present must leave it as it is.
        for (int i = 0; i < kViewHeight * pitch; ++i)
            back[i] = rng();
        screen.UnlockBackBuffer();
        OverlayCanvas* canvas;
        ASSERT_TRUE(screen.GetOverlayDC(canvas));
        // Rows left alone, rows with a few pixels, rows mostly drawn on.
        std::vector<uint32_t> drawn(static_cast<std::size_t>(w) * h, DDrawScreen::kOverlayKey);
        for (int y = 0; y < h; ++y) {
            const int kind = (y + frame) % 3;
            for (int x = 0; x < w && kind; ++x) {
                const uint32_t r = rng();
                // Kind 1 draws about one pixel in 37, kind 2 three in four, and kind 0 never
                // enters the loop. The same value goes to the overlay and to drawn, so the
                // expectation doesn't depend on what Present does to the overlay.
                if (kind == 2 ? r % 4 != 0 : r % 37 == 0)
                    drawn[static_cast<std::size_t>(y) * w + x] = overlay[y * w + x] = r | 1;
            }
        }
        screen.ReleaseOverlayDC(canvas);
        screen.Present();
        ASSERT_EQ(window.width, w);

        std::vector<Tap> columns(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x)
            columns[x] = TapFor(x, w, kViewWidth);
        auto across = [&](int row, int x) {
            const Tap& t = columns[x];
            return Blend(back[row * pitch + t.first], back[row * pitch + t.second], t.weight);
        };
        for (int y = 0; y < h; ++y) {
            const Tap down = TapFor(y, h, kViewHeight);
            for (int x = 0; x < w; ++x) {
                const uint32_t over = drawn[static_cast<std::size_t>(y) * w + x];
                // An overlay pixel replaces the picture and is not blended with it. Elsewhere the
                // two rows are filtered across first and then mixed downwards; as each step drops
                // its fraction, the other order could differ by one and fail the exact comparison.
                const uint32_t want = over != DDrawScreen::kOverlayKey
                                          ? over
                                          : Blend(across(down.first, x), across(down.second, x), down.weight);
                ASSERT_EQ(window.At(x, y), want) << "frame " << frame << " at " << x << "," << y;
            }
        }
    }
}

// Up and down in both directions, and widths of every remainder after groups of four.
INSTANTIATE_TEST_SUITE_P(Sizes, FilteredPresentTest,
                         ::testing::Values(Size{1270, 1040}, Size{1001, 757}, Size{387, 322}, Size{66, 64},
                                           Size{100, 900}, Size{763, 99}));

TEST(PixelOpsTest, FillWritesTheCountAndNoMore)
{
    // Counts around the groups of eight, at offsets that are not aligned.
    for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 16u, 23u}) {
        for (std::size_t from : {0u, 1u, 5u}) {
            SCOPED_TRACE(testing::Message() << count << " from " << from);
            // The longest run ends at 5 + 23 = 28 of 40, so there are always untouched pixels
            // behind it that would betray a write too many.
            std::vector<uint32_t> pixels(40, 0x11111111u);
            PixelOps::Fill(pixels.data() + from, count, 0xFF000000u);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(pixels[i], i >= from && i < from + count ? 0xFF000000u : 0x11111111u) << "at " << i;
        }
    }
}

TEST(PixelOpsTest, KeyedCopyKeepsTheDestinationUnderKeyPixels)
{
    const uint32_t key = 0xFFFF00FF;
    const int pw = 23, ph = 9;
    std::mt19937 rng(5);
    // About a third of the source pixels are the key, so that groups of four come with keys in
    // varying places.
    std::vector<uint32_t> src(pw * ph), dst(pw * ph), before;
    for (uint32_t& p : src)
        p = rng() % 3 ? rng() : key;
    // Widths 1-9 cover every remainder after the groups of four, at several offsets.
    for (int width = 1; width <= 9; ++width) {
        for (int sx : {0, 3, 13}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " from " << sx);
            for (uint32_t& p : dst)
                p = rng();
            before = dst;
            // Source and destination start at different places, as with sx 13 and dx 6, so mixing
            // up the two offsets shows. The widest copy ends at source column 22 of 23 and the six
            // rows fit in both pictures.
            const ClipRect r{sx / 2, 2, sx, 1, width, 6};
            PixelOps::CopyKeyed(r, src.data(), pw, dst.data(), pw, key);
            for (int y = 0; y < ph; ++y) {
                for (int x = 0; x < pw; ++x) {
                    const bool inside = x >= r.dx && x < r.dx + width && y >= r.dy && y < r.dy + r.h;
                    // Outside the rectangle the key stands in for the source, so one comparison
                    // covers both pixels under a key and pixels that must not be touched. For sx
                    // 13, the destination pixel (6, 2) takes source index 1 * 23 + 13 = 36.
                    const uint32_t s = inside ? src[(y - r.dy + r.sy) * pw + x - r.dx + r.sx] : key;
                    ASSERT_EQ(dst[y * pw + x], s != key ? s : before[y * pw + x])
                        << "width " << width << " from " << sx << " at " << x << "," << y;
                }
            }
        }
    }
}

} // namespace

}  // namespace kestrin
