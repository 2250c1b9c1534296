#pragma once

namespace kestrin {

// Keeps the window painted during long loads: waiting paints, then a due frame.
void PumpPaintMessages();

}  // namespace kestrin
