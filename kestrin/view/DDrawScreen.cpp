#include "DDrawScreen.h"

#include "DebugTrace.h"
#include "DisplayState.h"
#include "EngineState.h"
#include "OverlayCanvas.h"
#include "ViewClip.h"
#include "ViewWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// out = over where over is not the key, else under; true when any pixel was not the key.
// Eight pixels at a time through the compiler's vector types, which every target has.
bool LayOverlay(const uint32_t* __restrict over, const uint32_t* __restrict under, uint32_t* __restrict out,
                int32_t count)
{
    typedef uint32_t Lanes __attribute__((vector_size(32)));
    const Lanes key = {DDrawScreen::kOverlayKey, DDrawScreen::kOverlayKey, DDrawScreen::kOverlayKey,
                       DDrawScreen::kOverlayKey, DDrawScreen::kOverlayKey, DDrawScreen::kOverlayKey,
                       DDrawScreen::kOverlayKey, DDrawScreen::kOverlayKey};
    Lanes drawn = {};
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        Lanes o, u;
        std::memcpy(&o, over + x, sizeof o);
        std::memcpy(&u, under + x, sizeof u);
        const Lanes mask = reinterpret_cast<Lanes>(o != key);
        const Lanes r = (o & mask) | (u & ~mask);
        std::memcpy(out + x, &r, sizeof r);
        drawn |= mask;
    }
    uint32_t any = 0;
    for (int i = 0; i < 8; ++i)
        any |= drawn[i];
    for (; x < count; ++x) {
        const bool visible = over[x] != DDrawScreen::kOverlayKey;
        out[x] = visible ? over[x] : under[x];
        any |= visible;
    }
    return any != 0;
}

// Source position of the centre of display pixel i of n over a source of size,
// in 1/256 steps: the first source index, the one after it and the weight of the second.
void SmoothTap(int32_t i, int32_t n, int32_t size, int32_t& first, int32_t& second, uint32_t& weight)
{
    int64_t pos = ((2 * static_cast<int64_t>(i) + 1) * size * 128) / n - 128;
    if (pos < 0)
        pos = 0;
    first = static_cast<int32_t>(pos >> 8);
    weight = static_cast<uint32_t>(pos & 255);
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
inline void MixFour(const uint32_t* a, const uint32_t* b, Wide16 w, uint32_t* out)
{
    Bytes16 p, q;
    std::memcpy(&p, a, sizeof p);
    std::memcpy(&q, b, sizeof q);
    const Wide16 r = (__builtin_convertvector(p, Wide16) * (256 - w) + __builtin_convertvector(q, Wide16) * w) >> 8;
    const Bytes16 n = __builtin_convertvector(r, Bytes16);
    std::memcpy(out, &n, sizeof n);
}

inline uint32_t MixOne(uint32_t p, uint32_t q, uint32_t w)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= ((((p >> shift) & 0xFF) * (256 - w) + ((q >> shift) & 0xFF) * w) >> 8) << shift;
    return r;
}

// out[i] = mix of a[i] and b[i] with weight w for every pixel.
void MixRows(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int32_t count)
{
    Wide16 weight;
    for (int i = 0; i < 16; ++i)
        weight[i] = static_cast<uint16_t>(w);
    int32_t x = 0;
    for (; x + 4 <= count; x += 4)
        MixFour(a + x, b + x, weight, out + x);
    for (; x < count; ++x)
        out[x] = MixOne(a[x], b[x], w);
}

// out[i] = mix of a[i] and b[i] with the weight of pixel i, given per channel
// (four entries a pixel) in channelWeights.
void MixRowsWeighted(const uint32_t* a, const uint32_t* b, const uint16_t* channelWeights, uint32_t* out,
                     int32_t count)
{
    int32_t x = 0;
    for (; x + 4 <= count; x += 4) {
        Wide16 w;
        std::memcpy(&w, channelWeights + 4 * x, sizeof w);
        MixFour(a + x, b + x, w, out + x);
    }
    for (; x < count; ++x)
        out[x] = MixOne(a[x], b[x], channelWeights[4 * x]);
}
} // namespace

DDrawScreen::DDrawScreen() = default;
DDrawScreen::~DDrawScreen() = default;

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

bool DDrawScreen::MakeDisplaySurfaces(int32_t width, int32_t height)
{
    if (width < 1 || height < 1)
        return false;
    std::vector<uint32_t> display, overlay;
    std::vector<int32_t> columns;
    std::vector<uint32_t> scaledRow;
    std::vector<uint8_t> rowDrawn;
    std::vector<int32_t> x0, x1;
    std::vector<uint16_t> weights;
    std::vector<uint32_t> rowA, rowB, left, right;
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
        left.resize(static_cast<std::size_t>(width));
        right.resize(static_cast<std::size_t>(width));
        rowA.resize(static_cast<std::size_t>(width));
        rowB.resize(static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        DebugTrace("DDrawScreen surfaces %dx%d failed", width, height);
        return false;
    }
    for (int32_t x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(x);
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
    smoothLeft_.swap(left);
    smoothRight_.swap(right);
    smoothRows_[0].swap(rowA);
    smoothRows_[1].swap(rowB);
    overlayUnknown_ = false;
    displayWidth_ = width;
    displayHeight_ = height;
    return true;
}

bool DDrawScreen::ResizeDisplay()
{
    std::lock_guard<std::recursive_mutex> lock(RenderLock);
    if (!ready_)
        return false;
    // A canvas still open would draw into the old overlay.
    if (canvas_)
        return false;
    return MakeDisplaySurfaces(std::max(theDisplayState.viewWidth, 64), std::max(theDisplayState.viewHeight, 64));
}

void DDrawScreen::Clear(uint32_t colour)
{
    std::fill(back_.begin(), back_.end(), colour);
    if (colour != kOverlayKey || overlayUnknown_) {
        std::fill(overlay_.begin(), overlay_.end(), colour);
        std::fill(overlayRowDrawn_.begin(), overlayRowDrawn_.end(), colour != kOverlayKey);
        overlayUnknown_ = colour != kOverlayKey;
        return;
    }
    const std::size_t w = static_cast<std::size_t>(displayWidth_);
    for (std::size_t y = 0; y < overlayRowDrawn_.size(); ++y) {
        if (overlayRowDrawn_[y]) {
            std::fill_n(overlay_.begin() + static_cast<std::ptrdiff_t>(y * w), w, colour);
            overlayRowDrawn_[y] = 0;
        }
    }
}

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

bool DDrawScreen::GetOverlayDC(OverlayCanvas*& canvas)
{
    canvas = nullptr;
    if (!ready_ || !canvasFactory_ || canvas_)
        return false;
    overlayUnknown_ = true;
    canvas_ = canvasFactory_(overlay_.data(), displayWidth_, displayHeight_, displayWidth_);
    canvas = canvas_.get();
    return canvas != nullptr;
}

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
        overlayRowDrawn_[static_cast<std::size_t>(y)] = LayOverlay(over, scaled, out, w);
    }
    overlayUnknown_ = false;
}

const uint32_t* DDrawScreen::SmoothRow(int32_t sourceRow, int32_t keepRow)
{
    for (int i = 0; i < 2; ++i)
        if (smoothRowSource_[i] == sourceRow)
            return smoothRows_[i].data();
    const int slot = smoothRowSource_[0] == keepRow ? 1 : 0;
    const uint32_t* src = back_.data() + static_cast<std::size_t>(sourceRow) * kViewWidth;
    uint32_t* left = smoothLeft_.data();
    uint32_t* right = smoothRight_.data();
    for (int32_t x = 0; x < displayWidth_; ++x) {
        const std::size_t i = static_cast<std::size_t>(x);
        left[i] = src[smoothX0_[i]];
        right[i] = src[smoothX1_[i]];
    }
    MixRowsWeighted(left, right, smoothWeight_.data(), smoothRows_[slot].data(), displayWidth_);
    smoothRowSource_[slot] = sourceRow;
    return smoothRows_[slot].data();
}

void DDrawScreen::ComposeSmooth()
{
    smoothRowSource_[0] = smoothRowSource_[1] = -1; // the back buffer is new
    const int32_t w = displayWidth_;
    uint32_t* mixed = scaledRow_.data();
    for (int32_t y = 0; y < displayHeight_; ++y) {
        int32_t y0, y1;
        uint32_t weight;
        SmoothTap(y, displayHeight_, kViewHeight, y0, y1, weight);
        const uint32_t* a = SmoothRow(y0, y1);
        const uint32_t* under = a;
        if (weight) {
            MixRows(a, SmoothRow(y1, y0), weight, mixed, w);
            under = mixed;
        }
        overlayRowDrawn_[static_cast<std::size_t>(y)] = LayOverlay(overlay_.data() + static_cast<std::size_t>(y) * w,
                                                                   under, display_.data() + static_cast<std::size_t>(y) * w, w);
    }
    overlayUnknown_ = false;
}

void DDrawScreen::Present()
{
    if (!ready_ || displayWidth_ < 1 || displayHeight_ < 1)
        return;
    const bool sameSize = displayWidth_ == kViewWidth && displayHeight_ == kViewHeight;
    if (theDisplayState.displayMode == 0 || sameSize)
        Compose();
    else
        ComposeSmooth();
    if (ViewWindow* window = theEngine.gameViewWindow)
        window->ShowFrame(display_.data(), displayWidth_, displayHeight_, displayWidth_);
}
