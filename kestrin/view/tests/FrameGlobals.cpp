/*
 * Clears global engine state between drawing tests by releasing the engine, then resetting state,
 * clock, counters and two flags.
 */
#include "kestrin/view/tests/FrameGlobals.h"

#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"

namespace kestrin {

void FrameGlobals::Release()
{
    ReleaseEngine();
    ResetEngineState();
    SetFrameClock(nullptr);
    theFrameCounters = FrameCounters{};
    PreLoginRender = AppActive = 0;
}

}  // namespace kestrin
