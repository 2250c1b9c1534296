#pragma once
#include <cstdint>

namespace kestrin {

// One place in a side's formation.
struct FightSlot {
    int32_t objectId = 0;
    int32_t x = 0;
    int32_t y = 0;
};

}  // namespace kestrin
