#pragma once
#include <cstdint>
#include <string_view>

// Decimal text as the game data and the server write numbers: leading white
// space, an optional sign, digits up to the first other byte. Values beyond
// 32 bits saturate instead of wrapping.
class DecimalText {
public:
    static int32_t ToInt32(std::string_view text);
};
