#pragma once

namespace kestrin {

// The display values every window and the game view read: the mode with the sizes
// that follow from it, and the three switches kept in client.cfg.
class DisplayState {
public:
    // Mode clamped to 0..3; sizes from the mode table.
    void ApplyDisplayMode(int mode);
    // Free resizing (mode 3): sizes from a free client area.
    void FitFreeStretchView(int width, int height);

    int displayMode = 0;
    bool scaledInterface = false;
    int clientWidth = 635;
    int clientHeight = 520;
    int viewWidth = 384;
    int viewHeight = 320;
    int scaleNumerator = 1;
    int scaleDenominator = 1;
    bool backgroundMusic = false;
    bool imagesHidden = false;
    bool messageClassification = false;
};

// Rounds to the nearest integer, halves away from zero; -1 for a zero divisor.
int MulDiv(int number, int numerator, int denominator);

extern DisplayState theDisplayState;

}  // namespace kestrin
