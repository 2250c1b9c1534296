#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// Decimal text as the game data and the server write numbers, read the same
// whatever the user's locale: leading white space, an optional sign, digits
// up to the first other byte.
class DecimalText {
public:
    // Values beyond 32 bits saturate instead of wrapping.
    static int32_t ToInt32(std::string_view text);
    // Digits with an optional '.' fraction and exponent; never a comma, hex,
    // "inf" or "nan". False, value untouched, when there is no number or it
    // is not a finite float.
    static bool ToFloat(std::string_view text, float& value);
};

}  // namespace platform
