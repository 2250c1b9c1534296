#pragma once
#include <cstdint>

namespace kestrin {

class FrameKey;
class OverlayCanvas;

// What the frame driver asks of the map scene and of the fight view.
class SceneView {
public:
    virtual ~SceneView() = default;
    // Draws into the locked 384x320 back buffer and onto the overlay.
    virtual void Draw(uint32_t* view, int pitch, OverlayCanvas* overlay) = 0;
    // Runs after the frame, outside the render lock.
    virtual void AfterFrame() {}

    // The frame in steps, so that a frame showing nothing new need not be
    // drawn: PrepareFrame runs what changes before the drawing and adds to key
    // what the frame would show (false: it cannot tell, draw it), DrawPrepared
    // draws without advancing anything, and FinishFrame advances the scene's
    // clocks, drawn or not. Draw is the three in one.
    virtual bool PrepareFrame(FrameKey& key)
    {
        (void)key;
        return false;
    }
    virtual void DrawPrepared(uint32_t* view, int pitch, OverlayCanvas* overlay) { Draw(view, pitch, overlay); }
    virtual void FinishFrame() {}
};

}  // namespace kestrin
