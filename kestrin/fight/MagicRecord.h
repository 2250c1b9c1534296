#pragma once
#include "kestrin/view/SpriteImage.h"

#include <cstdint>

namespace kestrin {

// One magic animation: its sheet and how it is played.
struct MagicRecord {
    int32_t id = 0;
    char path[36] = {};
    SpriteImage sheet;
    int32_t startframe = 0;
    int32_t countframe = 0;
    int32_t framedelay = 0;
    int32_t initx = 0; // the sheet's top left lies initx left of and inity above the target point
    int32_t inity = 0;
};

}  // namespace kestrin
