/*
 * Turns the scene's fixed-size picture and a display-sized overlay into the frame handed to the
 * view window. Init or ResizeDisplay makes the surfaces and scaling tables; a frame then runs
 * Clear, LockBackBuffer and GetOverlayDC, the drawing, both releases and Present. Present compares
 * the two inputs with copies of the last presented ones and, if they differ, runs Compose (nearest
 * pixel) or ComposeSmooth (two-tap blend). Both record block by block where the overlay was drawn
 * on, and the next Clear uses those bits to refill only touched stretches. An open canvas makes
 * the bits unreliable until a Present or a full Clear.
 */
#include "kestrin/view/DDrawScreen.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/OverlayCanvas.h"
#include "kestrin/view/PixelOps.h"
#include "kestrin/view/ViewClip.h"
#include "kestrin/view/ViewWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kestrin {

namespace {
bool LayOverlay(const uint32_t* over, const uint32_t* under, uint32_t* out, int32_t count)
{
    return PixelOps::KeyedSelect(over, under, out, count, DDrawScreen::kOverlayKey);
}

// Source position of the centre of display pixel i of n over a source of size,
// in 1/256 steps: the first source index, the one after it and the weight of the second.
void SmoothTap(int32_t i, int32_t n, int32_t size, int32_t& first, int32_t& second, uint32_t& weight)
{
    // Subtracting 128, half a source pixel, measures the position from pixel centres. Stretching
    // 384 pixels to 768, i = 1 gives 192 - 128 = 64: source pixel 0 with a quarter of pixel 1.
    int64_t pos = ((2 * static_cast<int64_t>(i) + 1) * size * 128) / n - 128;
    if (pos < 0)
        pos = 0;
    first = static_cast<int32_t>(pos >> 8);
    weight = static_cast<uint32_t>(pos & 255);
    // The last source pixel has no neighbour, so it is taken alone. In the stretch to 768, i = 767
    // gives position 98112, index 383 with remainder 64, and the weight drops to 0.
    if (first >= size - 1) {
        first = size - 1;
        weight = 0;
    }
    second = std::min(first + 1, size - 1);
}

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Wide16 __attribute__((vector_size(32)));

// Four pixels: (p * (256 - w) + q * w) / 256 per 8-bit channel, in 16-bit lanes
// (every product fits, and SSE2 multiplies 16-bit lanes directly).
inline Bytes16 MixFourLanes(Bytes16 p, Bytes16 q, Wide16 w)
{
    // With w from 0 to 255 the weights add up to 256, so the sum is at most 255 * 256 = 65280 and
    // stays within 16 bits.
    const Wide16 r = (__builtin_convertvector(p, Wide16) * (256 - w) + __builtin_convertvector(q, Wide16) * w) >> 8;
    return __builtin_convertvector(r, Bytes16);
}

inline void MixFour(const uint32_t* a, const uint32_t* b, Wide16 w, uint32_t* out)
{
    // The copies through memcpy allow pointers that are not 16-byte aligned.
    Bytes16 p, q;
    std::memcpy(&p, a, sizeof p);
    std::memcpy(&q, b, sizeof q);
    const Bytes16 n = MixFourLanes(p, q, w);
    std::memcpy(out, &n, sizeof n);
}

// Rounds down like MixFourLanes, so leftover pixels match the vector ones: 100 and 200 at w = 64
// give (19200 + 12800) / 256 = 125.
inline uint32_t MixOne(uint32_t p, uint32_t q, uint32_t w)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= ((((p >> shift) & 0xFF) * (256 - w) + ((q >> shift) & 0xFF) * w) >> 8) << shift;
    return r;
}

// out = the mix of rows a and b with weight w, except where the overlay was drawn
// on; one pass, so each display row is written once. True when any overlay pixel
// was not the key.
bool MixUnderOverlay(const uint32_t* __restrict a, const uint32_t* __restrict b, uint32_t w,
                     const uint32_t* __restrict over, uint32_t* __restrict out, int32_t count)
{
    // At weight 0 the mix equals row a exactly, so b is not read.
    if (w == 0)
        return LayOverlay(over, a, out, count);
    typedef uint32_t Quad __attribute__((vector_size(16)));
    Wide16 weight;
    for (int i = 0; i < 16; ++i)
        weight[i] = static_cast<uint16_t>(w);
    const Quad key = {DDrawScreen::kOverlayKey, DDrawScreen::kOverlayKey, DDrawScreen::kOverlayKey,
                      DDrawScreen::kOverlayKey};
    Quad drawn = {};
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        Bytes16 p, q;
        Quad o;
        std::memcpy(&p, a + x, sizeof p);
        std::memcpy(&q, b + x, sizeof q);
        std::memcpy(&o, over + x, sizeof o);
        const Quad m = reinterpret_cast<Quad>(MixFourLanes(p, q, weight));
        // Lanes that differ from the key become all ones, which selects the overlay there and the
        // mix elsewhere without a branch.
        const Quad mask = reinterpret_cast<Quad>(o != key);
        const Quad r = (o & mask) | (m & ~mask);
        std::memcpy(out + x, &r, sizeof r);
        drawn |= mask;
    }
    uint32_t any = drawn[0] | drawn[1] | drawn[2] | drawn[3];
    // A 13-pixel block takes three vector steps and leaves one pixel for this loop.
    for (; x < count; ++x) {
        const bool visible = over[x] != DDrawScreen::kOverlayKey;
        out[x] = visible ? over[x] : MixOne(a[x], b[x], w);
        any |= visible;
    }
    return any != 0;
}

// out[i] = mix of src[first[i]] and src[second[i]] with the weight of display
// column i, given per channel (four entries a column) in channelWeights. The first
// `pairs` columns take their second tap from the pixel after the first, so one
// eight-byte load fetches both.
void MixColumns(const uint32_t* __restrict src, const int32_t* __restrict first, const int32_t* __restrict second,
                int32_t pairs, const uint16_t* __restrict channelWeights, uint32_t* __restrict out, int32_t count)
{
    typedef uint32_t Quad __attribute__((vector_size(16)));
    typedef uint32_t Pair __attribute__((vector_size(8)));
    int32_t x = 0;
    // Each load also reads the pixel after first[x]. That stays inside the source row only because
    // pairs counts columns whose second tap is that pixel.
    for (; x + 4 <= pairs; x += 4) {
        Pair t0, t1, t2, t3;
        std::memcpy(&t0, src + first[x], sizeof t0);
        std::memcpy(&t1, src + first[x + 1], sizeof t1);
        std::memcpy(&t2, src + first[x + 2], sizeof t2);
        std::memcpy(&t3, src + first[x + 3], sizeof t3);
        // The loaded pixels alternate first tap, second tap; the even lanes then form p and the
        // odd lanes q.
        const Quad lo = __builtin_shufflevector(t0, t1, 0, 1, 2, 3);
        const Quad hi = __builtin_shufflevector(t2, t3, 0, 1, 2, 3);
        const Quad p = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
        const Quad q = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
        Wide16 w;
        std::memcpy(&w, channelWeights + 4 * x, sizeof w);
        const Bytes16 n = MixFourLanes(reinterpret_cast<Bytes16>(p), reinterpret_cast<Bytes16>(q), w);
        std::memcpy(out + x, &n, sizeof n);
    }
    // Takes the columns past pairs and up to three left by the loop above. Their taps come from
    // the index tables, since at the right edge second equals first.
    for (; x + 4 <= count; x += 4) {
        uint32_t p[4], q[4];
        for (int k = 0; k < 4; ++k) {
            p[k] = src[first[x + k]];
            q[k] = src[second[x + k]];
        }
        Wide16 w;
        std::memcpy(&w, channelWeights + 4 * x, sizeof w);
        MixFour(p, q, w, out + x);
    }
    for (; x < count; ++x)
        out[x] = MixOne(src[first[x]], src[second[x]], channelWeights[4 * x]);
}
} // namespace

DDrawScreen::DDrawScreen() = default;
DDrawScreen::~DDrawScreen() = default;

// Sets ready_ last, so after a failed first call locking, canvases, resizing and Present still
// refuse to work.
bool DDrawScreen::Init()
{
    ViewWindow* window = theEngine.gameViewWindow;
    if (!window) {
        DebugTrace("DDrawScreen::Init without a view window");
        return false;
    }
    if (window->DisplayDepth() != theEngine.requiredDisplayDepth) {
        window->EndProgram("必须设置32位以上颜色模式!", -1);
        return false;
    }
    const DisplayState& d = theDisplayState;
    // A configured size of 0 or less falls back to the scaled default. Multiplying before dividing
    // keeps the fraction: 384 at 3/2 gives 576.
    int32_t w = d.viewWidth > 0 ? d.viewWidth : kViewWidth * d.scaleNumerator / d.scaleDenominator;
    int32_t h = d.viewHeight > 0 ? d.viewHeight : kViewHeight * d.scaleNumerator / d.scaleDenominator;
    try {
        back_.assign(static_cast<std::size_t>(kViewWidth) * kViewHeight, kOverlayKey);
    } catch (const std::bad_alloc&) {
        DebugTrace("DDrawScreen::Init back buffer failed");
        return false;
    }
    if (!MakeDisplaySurfaces(w, h))
        return false;
    DebugTrace("8888");
    ready_ = true;
    return true;
}

// Everything that can fail to allocate is built in locals and swapped in at the end, so a failure
// leaves the old surfaces, tables and sizes in use together.
bool DDrawScreen::MakeDisplaySurfaces(int32_t width, int32_t height)
{
    if (width < 1 || height < 1)
        return false;
    ++surfaceGeneration_;
    std::vector<uint32_t> display, overlay;
    std::vector<int32_t> columns;
    std::vector<uint32_t> scaledRow;
    std::vector<uint32_t> rowDrawn;
    std::vector<int32_t> x0, x1;
    std::vector<uint16_t> weights;
    std::vector<uint32_t> rowA, rowB;
    try {
        std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        display.assign(n, 0);
        overlay.assign(n, kOverlayKey);
        columns.resize(static_cast<std::size_t>(width));
        scaledRow.resize(static_cast<std::size_t>(width));
        rowDrawn.assign(static_cast<std::size_t>(height), 0);
        x0.resize(static_cast<std::size_t>(width));
        x1.resize(static_cast<std::size_t>(width));
        weights.resize(static_cast<std::size_t>(width) * 4);
        rowA.resize(static_cast<std::size_t>(width));
        rowB.resize(static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        DebugTrace("DDrawScreen surfaces %dx%d failed", width, height);
        return false;
    }
    for (int32_t x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(x);
        // Nearest source column, rounded down, for Compose: at width 768, columns 4 and 5 both map
        // to 2.
        columns[i] = static_cast<int32_t>(static_cast<int64_t>(x) * kViewWidth / width);
        uint32_t weight;
        SmoothTap(x, width, kViewWidth, x0[i], x1[i], weight);
        std::fill_n(weights.begin() + static_cast<std::ptrdiff_t>(4 * i), 4, static_cast<uint16_t>(weight));
    }
    display_.swap(display);
    overlay_.swap(overlay);
    columnMap_.swap(columns);
    scaledRow_.swap(scaledRow);
    overlayRowDrawn_.swap(rowDrawn);
    smoothX0_.swap(x0);
    smoothX1_.swap(x1);
    smoothWeight_.swap(weights);
    smoothPairs_ = 0;
    // The second tap is the next pixel until the right edge clamps it, so one count from the left
    // describes the stretch where MixColumns can load pairs. At width 384 it is 383.
    while (smoothPairs_ < width &&
           smoothX1_[static_cast<std::size_t>(smoothPairs_)] == smoothX0_[static_cast<std::size_t>(smoothPairs_)] + 1)
        ++smoothPairs_;
    smoothRows_[0].swap(rowA);
    smoothRows_[1].swap(rowB);
    // The new overlay holds only the key and its row bits are 0, so they agree. The new display
    // surface has no picture yet, so the next Present must compose.
    overlayUnknown_ = false;
    presentedValid_ = false;
    // Rounded up so that 32 blocks cover any row: width 400 gives 13, which uses 31 blocks, the
    // last 10 pixels wide.
    overlayBlockWidth_ = (width + kOverlayBlocks - 1) / kOverlayBlocks;
    displayWidth_ = width;
    displayHeight_ = height;
    return true;
}

bool DDrawScreen::ResizeDisplay()
{
    // Keeps surfaces from being replaced while another thread renders a frame; the mutex is
    // recursive, so the thread already holding it can resize too.
    std::lock_guard<std::recursive_mutex> lock(RenderLock);
    if (!ready_)
        return false;
    // A canvas still open would draw into the old overlay.
    if (canvas_)
        return false;
    return MakeDisplaySurfaces(std::max(theDisplayState.viewWidth, 64), std::max(theDisplayState.viewHeight, 64));
}

// The back buffer is filled whole. A colour other than the key counts as drawn overlay everywhere,
// so all bits are set and the next Clear is a full one unless a Present recounts first.
void DDrawScreen::Clear(uint32_t colour)
{
    PixelOps::Fill(back_.data(), back_.size(), colour);
    if (colour != kOverlayKey || overlayUnknown_) {
        PixelOps::Fill(overlay_.data(), overlay_.size(), colour);
        std::fill(overlayRowDrawn_.begin(), overlayRowDrawn_.end(), colour != kOverlayKey ? ~0u : 0u);
        overlayUnknown_ = colour != kOverlayKey;
        return;
    }
    // Most of a frame's overlay is untouched: a border and a few labels.
    const std::size_t w = static_cast<std::size_t>(displayWidth_);
    const std::size_t bw = static_cast<std::size_t>(overlayBlockWidth_);
    for (std::size_t y = 0; y < overlayRowDrawn_.size(); ++y) {
        // Visits the set bits from the lowest up, removing each in turn: bits 1010 in binary
        // refill blocks 1 and 3.
        for (uint32_t bits = overlayRowDrawn_[y]; bits != 0; bits &= bits - 1) {
            const std::size_t from = static_cast<std::size_t>(__builtin_ctz(bits)) * bw;
            // The subtraction below is unsigned and would wrap for a block that starts past the
            // right edge.
            if (from < w)
                PixelOps::Fill(overlay_.data() + y * w + from, std::min(bw, w - from), colour);
        }
        overlayRowDrawn_[y] = 0;
    }
}

// Calls lay for every block even once one has reported drawn, because lay also writes the output
// pixels.
template <typename Lay>
uint32_t DDrawScreen::ByBlocks(Lay lay) const
{
    uint32_t bits = 0;
    for (int32_t b = 0, from = 0; b < kOverlayBlocks && from < displayWidth_; ++b, from += overlayBlockWidth_)
        if (lay(from, std::min(overlayBlockWidth_, displayWidth_ - from)))
            bits |= 1u << b;
    return bits;
}

// Lends out back_ itself, with the pitch in pixels, not bytes. A second lock is refused until
// UnlockBackBuffer.
bool DDrawScreen::LockBackBuffer(uint32_t*& pixels, int32_t& pitch)
{
    if (!ready_ || backLocked_)
        return false;
    backLocked_ = true;
    pixels = back_.data();
    pitch = kViewWidth;
    return true;
}

bool DDrawScreen::UnlockBackBuffer()
{
    bool was = backLocked_;
    backLocked_ = false;
    return was;
}

// The canvas stays owned by canvas_; the caller borrows the pointer until ReleaseOverlayDC. Only
// one can be open at a time.
bool DDrawScreen::GetOverlayDC(OverlayCanvas*& canvas)
{
    canvas = nullptr;
    if (!ready_ || !canvasFactory_ || canvas_)
        return false;
    // Canvas drawing reaches any block without setting its bit, so the bits cannot be relied on
    // from here.
    overlayUnknown_ = true;
    canvas_ = canvasFactory_(overlay_.data(), displayWidth_, displayHeight_, displayWidth_);
    canvas = canvas_.get();
    return canvas != nullptr;
}

// Accepts only the pointer lent by GetOverlayDC, and destroys that canvas.
bool DDrawScreen::ReleaseOverlayDC(OverlayCanvas* canvas)
{
    if (!canvas_ || canvas != canvas_.get())
        return false;
    canvas_.reset();
    return true;
}

void DDrawScreen::Compose()
{
    // Scale the back buffer (nearest pixel), building each scaled source row once,
    // and let drawn overlay pixels win.
    const int32_t w = displayWidth_;
    const int32_t* columns = columnMap_.data();
    uint32_t* __restrict scaled = scaledRow_.data();
    int32_t scaledFrom = -1;
    for (int32_t y = 0; y < displayHeight_; ++y) {
        // Source rows never go back as y grows, so remembering one is enough: at height 640,
        // display rows 0 and 1 share source row 0, scaled once.
        const int32_t srcY = static_cast<int32_t>(static_cast<int64_t>(y) * kViewHeight / displayHeight_);
        const uint32_t* src = back_.data() + static_cast<std::size_t>(srcY) * kViewWidth;
        if (srcY != scaledFrom) {
            scaledFrom = srcY;
            if (w == kViewWidth)
                std::memcpy(scaled, src, static_cast<std::size_t>(w) * 4);
            else
                for (int32_t x = 0; x < w; ++x)
                    scaled[x] = src[columns[x]];
        }
        const uint32_t* __restrict over = overlay_.data() + static_cast<std::size_t>(y) * w;
        uint32_t* __restrict out = display_.data() + static_cast<std::size_t>(y) * w;
        overlayRowDrawn_[static_cast<std::size_t>(y)] =
            ByBlocks([&](int32_t from, int32_t n) { return LayOverlay(over + from, scaled + from, out + from, n); });
    }
    overlayUnknown_ = false;
}

// Caches two horizontally blended rows. The slot holding keepRow, the caller's other row, is not
// overwritten, so a pointer to it stays valid. Going from source rows 0 and 1 to 1 and 2, row 1 is
// found and row 2 replaces row 0.
const uint32_t* DDrawScreen::SmoothRow(int32_t sourceRow, int32_t keepRow)
{
    for (int i = 0; i < 2; ++i)
        if (smoothRowSource_[i] == sourceRow)
            return smoothRows_[i].data();
    const int slot = smoothRowSource_[0] == keepRow ? 1 : 0;
    const uint32_t* src = back_.data() + static_cast<std::size_t>(sourceRow) * kViewWidth;
    MixColumns(src, smoothX0_.data(), smoothX1_.data(), smoothPairs_, smoothWeight_.data(), smoothRows_[slot].data(),
               displayWidth_);
    smoothRowSource_[slot] = sourceRow;
    return smoothRows_[slot].data();
}

void DDrawScreen::ComposeSmooth()
{
    smoothRowSource_[0] = smoothRowSource_[1] = -1; // the back buffer is new
    const int32_t w = displayWidth_;
    for (int32_t y = 0; y < displayHeight_; ++y) {
        int32_t y0, y1;
        uint32_t weight;
        SmoothTap(y, displayHeight_, kViewHeight, y0, y1, weight);
        const uint32_t* a = SmoothRow(y0, y1);
        // Weight 0 needs no second row; this includes the bottom edge, where y1 equals y0.
        const uint32_t* b = weight ? SmoothRow(y1, y0) : a;
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        const uint32_t* over = overlay_.data() + at;
        uint32_t* out = display_.data() + at;
        overlayRowDrawn_[static_cast<std::size_t>(y)] = ByBlocks(
            [&](int32_t from, int32_t n) { return MixUnderOverlay(a + from, b + from, weight, over + from, out + from, n); });
    }
    overlayUnknown_ = false;
}

// The cheap tests come first, as comparing the vectors may read both surfaces to the end.
bool DDrawScreen::ShowsThisFrame() const
{
    return presentedValid_ && presentedMode_ == theDisplayState.displayMode &&
           presentedWindow_ == theEngine.gameViewWindow && presentedBack_ == back_ && presentedOverlay_ == overlay_;
}

void DDrawScreen::Present()
{
    if (!ready_ || displayWidth_ < 1 || displayHeight_ < 1)
        return;
    // A still scene draws the same frame again and again; composing, copying
    // and repainting it would change nothing on the screen. The overlay is
    // the one last composed, so its drawn rows are known again.
    if (ShowsThisFrame()) {
        overlayRowDrawn_ = presentedRowDrawn_;
        overlayUnknown_ = false;
        return;
    }
    // Copies are needed because the next frame draws over back_ and overlay_ in place.
    presentedBack_ = back_;
    presentedOverlay_ = overlay_;
    presentedMode_ = theDisplayState.displayMode;
    presentedWindow_ = theEngine.gameViewWindow;
    presentedValid_ = true;
    ++presents_;
    // At equal size the smooth filter would find weight 0 everywhere and give the same picture, so
    // Compose serves every mode.
    const bool sameSize = displayWidth_ == kViewWidth && displayHeight_ == kViewHeight;
    if (theDisplayState.displayMode == 0 || sameSize)
        Compose();
    else
        ComposeSmooth();
    // Taken after composing, which has just set the bits; the early return above restores them.
    presentedRowDrawn_ = overlayRowDrawn_;
    // Without a window the frame still counts as presented, but with a null address, so a window
    // set later does not match and gets its frame.
    if (ViewWindow* window = theEngine.gameViewWindow)
        window->ShowFrame(display_.data(), displayWidth_, displayHeight_, displayWidth_);
}

}  // namespace kestrin
