#pragma once
#include <cstdint>

namespace kestrin {

// The pace of sprite ticks: false exactly once for each new animation clock value
// that is a multiple of n (remembered in lastClock), true otherwise.
bool SkipTick(int32_t& lastClock, int32_t n);

}  // namespace kestrin
