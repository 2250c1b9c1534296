/*
 * Works out client size, view size and scale for the display mode. ApplyDisplayMode sets them from
 * a fixed table; in mode 3 FitFreeStretchView then replaces them to suit the window's actual size,
 * measured against the 635 by 520 base.
 */
#include "kestrin/state/DisplayState.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kestrin {

DisplayState theDisplayState;

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;
    // Adding half the divisor to the magnitude rounds to nearest, and the sign goes on last: 7 * 1
    // / 2 is (7 + 1) / 2 = 4, and -7 gives -4.
    int64_t half = std::llabs(denominator) / 2;
    bool negative = (product < 0) != (denominator < 0);
    int64_t q = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -q : q);
}

void DisplayState::ApplyDisplayMode(int mode)
{
    struct Row { int clientW, clientH, num, den; };
    static const Row rows[] = {
        {635, 520, 1, 1},
        {824, 688, 3, 2},
        {1099, 900, 900, 520},
        {1099, 900, 900, 520},
    };
    mode = std::clamp(mode, 0, 3);
    const Row& r = rows[mode];
    displayMode = mode;
    scaledInterface = mode != 0;
    clientWidth = r.clientW;
    clientHeight = r.clientH;
    scaleNumerator = r.num;
    scaleDenominator = r.den;
    // Multiplies before dividing and drops the fraction: mode 2 gives 384 * 900 / 520 = 664.
    viewWidth = 384 * r.num / r.den;
    viewHeight = 320 * r.num / r.den;
}

void DisplayState::FitFreeStretchView(int width, int height)
{
    if (displayMode != 3)
        return;
    clientWidth = std::max(width, 400);
    clientHeight = std::max(height, 300);
    // The side that runs out first sets the scale. At 1270 by 900 the width would need a height of
    // 1040, so height limits and the view is 665 by 554. With images hidden each axis stretches by
    // itself, and the scale follows the height.
    bool heightLimits = imagesHidden || MulDiv(clientWidth, 520, 635) > clientHeight;
    if (imagesHidden) {
        viewWidth = MulDiv(384, clientWidth, 635);
        viewHeight = MulDiv(320, clientHeight, 520);
    } else if (heightLimits) {
        viewWidth = MulDiv(384, clientHeight, 520);
        viewHeight = MulDiv(320, clientHeight, 520);
    } else {
        viewWidth = MulDiv(384, clientWidth, 635);
        viewHeight = MulDiv(320, clientWidth, 635);
    }
    scaleNumerator = heightLimits ? clientHeight : clientWidth;
    scaleDenominator = heightLimits ? 520 : 635;
    viewWidth = std::max(viewWidth, 64);
    viewHeight = std::max(viewHeight, 64);
    scaledInterface = true;
}

}  // namespace kestrin
