/*
 * Counts from 1 after Start; 29 ticks raise it to 30, and the next one ends it.
 */
#include "kestrin/state/ReconnectCountdown.h"

namespace kestrin {

bool ReconnectCountdown::Tick(bool closing, bool linkBusy)
{
    if (count_ <= 0)
        return false;
    if (closing) {
        count_ = 0;
        return false;
    }
    if (count_ >= kTicks) {
        count_ = 0;
        return !linkBusy;
    }
    ++count_;
    return false;
}

}  // namespace kestrin
