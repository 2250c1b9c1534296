#pragma once
#include <cstdint>

namespace kestrin {

// A floating number over a fighter; -1 shows a dodge, -2 a parry.
struct DamageNumber {
    int32_t x = 0, y = 0;
    int32_t value = 0;
    int32_t life = 0; // frames left, 0: free
    int32_t kind = 0; // 0 normal, 1 large, 2 huge
};

}  // namespace kestrin
