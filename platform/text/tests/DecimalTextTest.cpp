/*
 * Tables of inputs pin down how DecimalText treats blanks, signs, trailing text, range limits and
 * refusals. CheckFloats runs one float table both in the locale the process already has and under
 * CommaLocale, so a reader that depended on the locale would fail the second run. Tests needing a
 * decimal comma skip when no such locale can be had, and CommaLocale restores the previous
 * settings as each ends.
 */
#include "platform/text/DecimalText.h"
#include "platform/text/NumericLocale.h"
#include "platform/text/tests/CommaLocale.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace platform {

TEST(DecimalText, ReadsLikeTheServerWritesAndSaturates)
{
    // 2147483647 and 2147483648 lie on either side of the limit, and the twenty-digit rows would
    // overflow even a 64-bit sum that was not capped on the way.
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

namespace {

struct FloatCase {
    const char* text;
    bool ok;
    float expect;
};

const FloatCase kFloatCases[] = {
    {"0.25", true, 0.25f},     {"  -1.5e-1,", true, -0.15f}, {"+2", true, 2.0f},
    {".5", true, 0.5f},        {"3.", true, 3.0f},           {"1e3x", true, 1000.0f},
    {"7,5", true, 7.0f},       // a comma ends the number, whatever the locale
    {"0x1p3", true, 0.0f},     // no hex: "0" and then an 'x'
    {"", false, 0},            {"-", false, 0},              {"abc", false, 0},
    {"nan", false, 0},         {"-inf", false, 0},           {"infinity", false, 0},
    {"1e39", false, 0},        {"+-1", false, 0},            {".", false, 0},
};

void CheckFloats()
{
    for (const FloatCase& c : kFloatCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        // No accepted row expects 42, so a write made before a refusal shows up.
        float value = 42;
        EXPECT_EQ(DecimalText::ToFloat(c.text, value), c.ok);
        EXPECT_FLOAT_EQ(value, c.ok ? c.expect : 42.0f) << "a refused number leaves the value as it was";
    }
}

} // namespace

TEST(DecimalText, FloatsAreFiniteDecimalsWithAPoint)
{
    CheckFloats();
}

TEST(DecimalText, FloatsReadTheSameUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << comma.Why();
    char written[16];
    std::snprintf(written, sizeof written, "%.2f", 0.25);
    // Without this check, a locale that still printed a point would let CheckFloats pass and prove
    // nothing about commas.
    ASSERT_STREQ(written, "0,25") << "the locale is not in force";
    CheckFloats();
    EXPECT_EQ(DecimalText::ToInt32(" \t-17"), -17);
}

TEST(NumericLocale, TheCLibraryWritesAndReadsAPointAgain)
{
    CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << comma.Why();
    // Must come after CommaLocale has set the comma, since the test is that this call overrides
    // it; the destructor of comma later restores the earlier locale.
    NumericLocale::UseClassic();
    char written[16];
    std::snprintf(written, sizeof written, "%.2f", 0.25);
    EXPECT_STREQ(written, "0.25");
    EXPECT_DOUBLE_EQ(std::atof("0.25"), 0.25);
}

}  // namespace platform
