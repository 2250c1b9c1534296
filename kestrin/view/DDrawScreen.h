#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kestrin {

class OverlayCanvas;

// The game view's surfaces: the fixed 384x320 back buffer that the scene code
// writes, and a display-sized overlay for text. Presenting scales the back buffer
// to the view size, lays the overlay over it where it was drawn on (pixels still
// equal to the key let the picture through) and hands the result to the view window.
class DDrawScreen {
public:
    static constexpr uint32_t kOverlayKey = 0xFF000000;
    // Makes the text canvas over the overlay; the Qt side installs one.
    using CanvasFactory =
        std::function<std::unique_ptr<OverlayCanvas>(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)>;

    DDrawScreen();
    virtual ~DDrawScreen();

    // Needs the view window of the engine state and a 32-bit desktop; a desktop of
    // another depth ends the program.
    bool Init();
    // New display and overlay surfaces for the current view size (at least 64x64).
    bool ResizeDisplay();
    void Clear(uint32_t colour);
    bool LockBackBuffer(uint32_t*& pixels, int32_t& pitch);
    bool UnlockBackBuffer();
    bool GetOverlayDC(OverlayCanvas*& canvas);
    bool ReleaseOverlayDC(OverlayCanvas* canvas);
    // A frame equal to the one presented last is not composed or handed on
    // again: the window shows it already.
    void Present();
    // Frames composed and handed to the window so far.
    int64_t PresentCount() const { return presents_; }
    // Counts the display surfaces made, so a frame on new ones is drawn.
    int64_t SurfaceGeneration() const { return surfaceGeneration_; }
    // Memory surfaces are never lost; kept for the callers that restore on activation.
    void RestoreSurfaces() {}

    void SetCanvasFactory(CanvasFactory factory) { canvasFactory_ = std::move(factory); }
    int32_t DisplayWidth() const { return displayWidth_; }
    int32_t DisplayHeight() const { return displayHeight_; }
    const uint32_t* DisplayPixels() const { return display_.data(); }
    const uint32_t* BackBufferPixels() const { return back_.data(); }

private:
    bool MakeDisplaySurfaces(int32_t width, int32_t height);
    bool ShowsThisFrame() const;
    // Runs lay(from, count) over each block of a row; the bits of the blocks for which it said drawn.
    template <typename Lay>
    uint32_t ByBlocks(Lay lay) const;
    void Compose();
    // Modes other than 0 stretch with a two-tap filter in place of a halftone stretch.
    void ComposeSmooth();
    const uint32_t* SmoothRow(int32_t sourceRow, int32_t keepRow);

    bool ready_ = false;
    bool backLocked_ = false;
    std::vector<uint32_t> back_;
    std::vector<uint32_t> display_;
    std::vector<uint32_t> overlay_;
    std::vector<int32_t> columnMap_;
    std::vector<uint32_t> scaledRow_;
    // Per display column: the two source columns and the weight (0-256) of the second.
    std::vector<int32_t> smoothX0_, smoothX1_;
    std::vector<uint16_t> smoothWeight_; // four entries a column, one per channel
    int32_t smoothPairs_ = 0; // leading columns whose second tap is the next source pixel
    std::vector<uint32_t> smoothRows_[2];
    int32_t smoothRowSource_[2] = {-1, -1};
    // Per overlay row, a bit for each of its kOverlayBlocks stretches that held
    // drawn pixels as of the last compose; Clear refills only those unless a
    // canvas drew since (then it does not know and refills all).
    static constexpr int32_t kOverlayBlocks = 32;
    std::vector<uint32_t> overlayRowDrawn_;
    int32_t overlayBlockWidth_ = 1;
    bool overlayUnknown_ = true;
    // What the window was last given: the back buffer and overlay it was
    // composed from, the mode and the window; invalid until the first present.
    std::vector<uint32_t> presentedBack_;
    std::vector<uint32_t> presentedOverlay_;
    std::vector<uint32_t> presentedRowDrawn_;
    int32_t presentedMode_ = -1;
    const void* presentedWindow_ = nullptr;
    bool presentedValid_ = false;
    int64_t presents_ = 0;
    int64_t surfaceGeneration_ = 0;
    int32_t displayWidth_ = 0;
    int32_t displayHeight_ = 0;
    CanvasFactory canvasFactory_;
    std::unique_ptr<OverlayCanvas> canvas_;
};

}  // namespace kestrin
