/*
 * Checks the numeral reader against a table of texts and their values.
 */
#include "pellor/patterns/ParseChineseNumber.h"

#include <gtest/gtest.h>

namespace pellor {

TEST(ParseChineseNumber, Table)
{
    // In 三十三十 the second 十 overwrites the tens with the same 3, so the result is 30 and not 60. In
    // 三十x五 the x is passed over and 五 still counts as ones.
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"三百二十", 320}, {"十五", 15},     {"一百零五", 105},   {"五万", 50000},
        {"一万二千", 12000}, {"二十万", 20}, {"", 0},             {"十", 10},
        {"九千九百九十九", 9999}, {"三十三十", 30}, {"七", 7},   {"二百", 200},
        {"三点", 3},       {"1三", 3},       {"三十x五", 35},     {"一万零一", 10001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseChineseNumber(c.text), c.value) << c.text;
}

}  // namespace pellor
