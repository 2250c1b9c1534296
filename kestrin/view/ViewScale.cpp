/*
 * Converts coordinates between the fixed view and the window by integer proportion, reading the
 * global display state on each call, so a mode change counts at once.
 */
#include "kestrin/view/ViewScale.h"

#include "kestrin/state/DisplayState.h"

namespace kestrin {

bool ViewScale::OverlayScaled()
{
    const DisplayState& d = theDisplayState;
    return d.scaledInterface || d.displayMode == 2 || d.displayMode == 3;
}

int32_t ViewScale::ToOverlayX(int32_t x)
{
    // At a window width of 768, x 96 becomes 192; a width of zero leaves x alone.
    const int w = theDisplayState.viewWidth;
    return OverlayScaled() && w > 0 ? MulDiv(x, w, 384) : x;
}

int32_t ViewScale::ToOverlayY(int32_t y)
{
    const int h = theDisplayState.viewHeight;
    return OverlayScaled() && h > 0 ? MulDiv(y, h, 320) : y;
}

void ViewScale::ToView(int32_t& x, int32_t& y, bool onlyWhenInterfaceScaled)
{
    const DisplayState& d = theDisplayState;
    if (!(onlyWhenInterfaceScaled ? d.scaledInterface : OverlayScaled()))
        return;
    // A size of zero leaves its axis unconverted, as it would be the divisor.
    if (d.viewWidth > 0)
        x = MulDiv(x, 384, d.viewWidth);
    if (d.viewHeight > 0)
        y = MulDiv(y, 320, d.viewHeight);
}

}  // namespace kestrin
