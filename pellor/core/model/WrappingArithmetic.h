#pragma once
// Sums of numbers from the server: a result past 64 bits wraps as the
// machine's would instead of being undefined.
#include <cstdint>

namespace pellor {

inline int64_t WrappingAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t WrappingSub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

}  // namespace pellor
