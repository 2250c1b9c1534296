#pragma once
#include <cstdint>

namespace kestrin {

// One running magic effect over a target point.
class MagicEffect {
public:
    static constexpr int32_t kTickWrap = 10000;

    MagicEffect(int32_t kind, int32_t x, int32_t y) : kind(kind), x(x), y(y) {}
    virtual ~MagicEffect() = default;
    void Tick()
    {
        if (++tick > kTickWrap)
            tick = 0;
    }

    int32_t kind; // position of its record in the table
    int32_t x, y; // target point, map pixels
    int32_t tick = 0;
};

}  // namespace kestrin
