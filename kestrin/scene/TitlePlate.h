#pragma once
#include "kestrin/view/XBitmap.h"

#include <cstdint>
#include <string>

namespace kestrin {

// A plate drawn behind exit labels: the picture's offset and the label's.
struct TitlePlate {
    int32_t initX = 0, initY = 0;
    int32_t pointX = 0, pointY = 0;
    std::string name;
    XBitmap picture;
};

}  // namespace kestrin
