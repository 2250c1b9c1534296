#pragma once
#include <cstdint>
#include <string>

namespace kestrin {

// A named point or exit of a map; x < 0 marks a point only.
struct MapEntry {
    int32_t x = 0, y = 0, w = 0, h = 0;
    std::string name; // at most 63 bytes
    int32_t arrivalX = 0, arrivalY = 0;
    bool synthesised = false;
    std::string label; // at most 63 bytes

    bool IsExit() const { return x >= 0; }
    int32_t CentreX() const { return x + w / 2; }
    int32_t CentreY() const { return y + h / 2; }
};

}  // namespace kestrin
