#pragma once
// One spell of a skill, filled from the spell-list record.
#include <cstdint>
#include <string>

namespace kestrin {

class SkillSpell {
public:
    SkillSpell();

    std::string name;     // display name
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 10;  // MP cost
    int32_t value4 = 100; // AP cost
    int32_t value5 = 0;   // bit 1: outside fights, bit 2: in fights
    int32_t value6 = 0;   // target: 1 oneself, 2 another
};

}  // namespace kestrin
