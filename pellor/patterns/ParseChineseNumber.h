#pragma once
#include <cstdint>
#include <string_view>

namespace pellor {

// Value of a Chinese numeral such as 三百二十 (320); each unit keeps only
// the digit written just before it, and other characters are passed over.
int32_t ParseChineseNumber(std::string_view text);

}  // namespace pellor
