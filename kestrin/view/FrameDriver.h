#pragma once
#include <cstdint>
#include <functional>

namespace kestrin {

class OverlayCanvas;

// What the frame driver calls outside the view: the mini map on the overlay and
// whether the map window covers the view. Empty hooks draw nothing / say no.
struct FrameHooks {
    std::function<void(OverlayCanvas*)> miniMapDraw;
    std::function<bool()> isMapWndOpen;
};
extern FrameHooks theFrameHooks;

// Milliseconds of the process clock (timeGetTime); tests install their own.
uint32_t FrameClockNow();
void SetFrameClock(std::function<uint32_t()> clock);

// Draws one frame under the render lock: the splash before the world, else the
// scene or the fight, then the mini map, then presents. A scene frame whose key
// equals the last drawn one is not drawn; the scene only advances.
void RenderFrame();
// The next frame is drawn even if the scene says it would show nothing new.
void RedrawScene();
// RenderFrame when frames are allowed and at least ms have passed (0: at once).
void RenderIfDue(uint32_t ms);
// Counts the frame and, with ShowFps, writes the rate; returns the last rate.
float DrawFps(OverlayCanvas* canvas);
// Frees the engine objects at shut-down.
void ReleaseEngine();

}  // namespace kestrin
