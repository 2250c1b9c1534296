#pragma once

namespace kestrin {

class CanvasFont;

// The bold label font, or the plain one when there is no bold font (either may be null).
const CanvasFont* BoldLabelFont();
const CanvasFont* PlainLabelFont();

// Makes both label fonts anew for the display state, at the game view's dots
// per inch (vertically), and has every cached label size measured again:
// actors, ground objects and the map's exit label.
void CreateUiFonts(int dpi, const char* plainFace = "SimSun");

}  // namespace kestrin
