#pragma once
#include <cstdint>

namespace kestrin {

class OverlayCanvas;

// What the frame driver asks of the map scene and of the fight view.
class SceneView {
public:
    virtual ~SceneView() = default;
    // Draws into the locked 384x320 back buffer and onto the overlay.
    virtual void Draw(uint32_t* view, int pitch, OverlayCanvas* overlay) = 0;
    // Runs after the frame, outside the render lock.
    virtual void AfterFrame() {}
};

}  // namespace kestrin
