/*
 * Thins out the shared animation clock: with n at 3, clock 6 passes once, 7 and 8 do not.
 */
#include "kestrin/fight/AnimationPace.h"

#include "kestrin/view/EngineState.h"

namespace kestrin {

bool SkipTick(int32_t& lastClock, int32_t n)
{
    const int32_t clock = theEngine.AnimationClock;
    if (n <= 0 || clock % n != 0 || clock == lastClock)
        return true;
    lastClock = clock;
    return false;
}

}  // namespace kestrin
