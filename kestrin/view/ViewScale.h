#pragma once
#include <cstdint>

namespace kestrin {

// Between the 384x320 view and the game view window, which may be larger.
struct ViewScale {
    // The overlay is drawn in window pixels: interface scaled or display mode 2 or 3.
    static bool OverlayScaled();
    // View to window pixels when the overlay is scaled, else unchanged.
    static int32_t ToOverlayX(int32_t x);
    static int32_t ToOverlayY(int32_t y);
    // Window to view pixels; with onlyWhenInterfaceScaled, modes 2 and 3 alone do not convert.
    static void ToView(int32_t& x, int32_t& y, bool onlyWhenInterfaceScaled);
};

}  // namespace kestrin
