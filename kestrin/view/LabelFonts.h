#pragma once

class CanvasFont;

// The bold label font, or the plain one when there is no bold font (either may be null).
const CanvasFont* BoldLabelFont();
const CanvasFont* PlainLabelFont();
