#pragma once
#include <cstdint>

namespace kestrin {

// One record of the fight animation table: where its sheet is and, per pose, the
// first frame, frames per cycle, ticks per frame and a value kept but not used.
struct FightModelInfo {
    struct Section {
        int32_t firstFrame = 0;
        int32_t framesPerCycle = 0;
        int32_t ticksPerFrame = 0;
        int32_t unused = 0;
    };
    int32_t id = 0;
    char path[256] = {};
    Section attack, magic, defense, faint;
};

}  // namespace kestrin
