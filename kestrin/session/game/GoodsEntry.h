#pragma once
#include <cstdint>
#include <string>

namespace kestrin {

// One line of a shop's goods list.
struct GoodsEntry {
    int32_t id = 0;
    std::string name;
    std::string text;
    int32_t amount = 0;
};

}  // namespace kestrin
