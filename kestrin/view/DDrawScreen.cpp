#include "DDrawScreen.h"

#include "DebugTrace.h"
#include "DisplayState.h"
#include "EngineState.h"
#include "OverlayCanvas.h"
#include "ViewClip.h"
#include "ViewWindow.h"

#include <algorithm>
#include <new>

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
    try {
        std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        display.assign(n, 0);
        overlay.assign(n, kOverlayKey);
        columns.resize(static_cast<std::size_t>(width));
    } catch (const std::bad_alloc&) {
        DebugTrace("DDrawScreen surfaces %dx%d failed", width, height);
        return false;
    }
    for (int32_t x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = static_cast<int32_t>(static_cast<int64_t>(x) * kViewWidth / width);
    display_.swap(display);
    overlay_.swap(overlay);
    columnMap_.swap(columns);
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
    std::fill(overlay_.begin(), overlay_.end(), colour);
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
    // One pass: scale the back buffer (nearest pixel) and let drawn overlay pixels win.
    const int32_t w = displayWidth_;
    const int32_t* columns = columnMap_.data();
    for (int32_t y = 0; y < displayHeight_; ++y) {
        const uint32_t* src =
            back_.data() + static_cast<std::size_t>(static_cast<int64_t>(y) * kViewHeight / displayHeight_) * kViewWidth;
        const uint32_t* over = overlay_.data() + static_cast<std::size_t>(y) * w;
        uint32_t* out = display_.data() + static_cast<std::size_t>(y) * w;
        if (w == kViewWidth) {
            for (int32_t x = 0; x < w; ++x)
                out[x] = over[x] != kOverlayKey ? over[x] : src[x];
        } else {
            for (int32_t x = 0; x < w; ++x)
                out[x] = over[x] != kOverlayKey ? over[x] : src[columns[x]];
        }
    }
}

void DDrawScreen::Present()
{
    if (!ready_ || displayWidth_ < 1 || displayHeight_ < 1)
        return;
    Compose();
    if (ViewWindow* window = theEngine.gameViewWindow)
        window->ShowFrame(display_.data(), displayWidth_, displayHeight_, displayWidth_);
}
