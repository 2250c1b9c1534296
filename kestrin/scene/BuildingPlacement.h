#pragma once
#include <cstdint>
#include <string>

namespace kestrin {

// One building of a map's back.txt: origin in map pixels and base line.
struct BuildingPlacement {
    std::string name; // at most 31 bytes, the building file's name
    int32_t x = 0, y = 0;
    int32_t depth = 0;
};

}  // namespace kestrin
