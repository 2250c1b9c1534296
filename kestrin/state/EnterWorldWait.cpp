/*
 * Poll reports an end once and then goes idle; an entered scene wins over an expired limit.
 */
#include "kestrin/state/EnterWorldWait.h"

namespace kestrin {

EnterWorldWait::Result EnterWorldWait::Poll(uint32_t nowMs, bool sceneEntered)
{
    if (!running_)
        return Result::Idle;
    if (sceneEntered) {
        running_ = false;
        return Result::Entered;
    }
    // Unsigned subtraction stays right when the millisecond counter wraps.
    if (nowMs - start_ < kLimitMs)
        return Result::Waiting;
    running_ = false;
    return Result::TimedOut;
}

}  // namespace kestrin
