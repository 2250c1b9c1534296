#pragma once
#include <cstdint>

namespace kestrin {

// A fight action the server reported, waiting until both fighters are free.
struct FightAction {
    int32_t attackerId = 0;
    int32_t targetId = 0;
    int32_t state = 0;      // the attacker's new state
    int32_t effectKind = 0; // 0 to 4 start a magic effect, others none
};

}  // namespace kestrin
