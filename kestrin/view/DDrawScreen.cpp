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
    try {
        std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        display.assign(n, 0);
        overlay.assign(n, kOverlayKey);
        columns.resize(static_cast<std::size_t>(width));
        scaledRow.resize(static_cast<std::size_t>(width));
        rowDrawn.assign(static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        DebugTrace("DDrawScreen surfaces %dx%d failed", width, height);
        return false;
    }
    for (int32_t x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = static_cast<int32_t>(static_cast<int64_t>(x) * kViewWidth / width);
    display_.swap(display);
    overlay_.swap(overlay);
    columnMap_.swap(columns);
    scaledRow_.swap(scaledRow);
    overlayRowDrawn_.swap(rowDrawn);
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

void DDrawScreen::Present()
{
    if (!ready_ || displayWidth_ < 1 || displayHeight_ < 1)
        return;
    Compose();
    if (ViewWindow* window = theEngine.gameViewWindow)
        window->ShowFrame(display_.data(), displayWidth_, displayHeight_, displayWidth_);
}
