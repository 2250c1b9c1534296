#include "platform/text/DecimalText.h"

#include <gtest/gtest.h>

TEST(DecimalText, ReadsLikeTheServerWritesAndSaturates)
{
    struct {
        const char* text;
        int32_t expect;
    } cases[] = {
        {"", 0},          {"abc", 0},          {"42", 42},
        {"  -17x", -17},  {"+8", 8},           {"12 34", 12},
        {"-", 0},         {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},             {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},            {"-99999999999999999999", INT32_MIN},
        {"\t\n7", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(DecimalText::ToInt32(c.text), c.expect) << '"' << c.text << '"';
    }
}
