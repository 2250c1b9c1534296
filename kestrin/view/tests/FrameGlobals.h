#pragma once

namespace kestrin {

// What a drawing test leaves behind in the engine's globals, undone: the
// engine's objects, the frame clock and counters, the render flags.
class FrameGlobals {
public:
    static void Release();
};

}  // namespace kestrin
