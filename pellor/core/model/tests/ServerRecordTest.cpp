/*
 * Checks the base record's handling of a text made of &key=value pairs: finding a value, parsing
 * the kind, converting numbers and answering yes/no questions about a key. Tables of cases drive
 * the lookup and the conversions, while plain tests cover what SetText stores and what copying and
 * assignment keep.
 */
#include "pellor/core/model/ServerRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace pellor {

namespace {

struct ValueCase {
    const char* text;
    const char* key;
    const char* value;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.text << " [" << c.key << "]"; }

class GetValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(GetValueTest, ReadsTheValueOfOneKey)
{
    ServerRecord r;
    // Set directly and not through SetText, so lookup is shown to work without a parsed kind.
    r.Text = GetParam().text;
    EXPECT_EQ(r.GetValue(GetParam().key), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Keys, GetValueTest, ::testing::Values(
    ValueCase{"&C=17&N=abc&O=5", "N", "abc"},
    ValueCase{"&C=17&N=abc&O=5", "O", "5"},          // last key runs to the end
    ValueCase{"&C=17&N=&O=5", "N", ""},              // empty value
    ValueCase{"&C=17&O=5", "N", ""},                 // missing key
    ValueCase{"&map=7&ap=3", "ap", "3"},             // a key's tail is not the key
    ValueCase{"&map=7", "ap", ""},
    ValueCase{"C=17&N=x", "C", ""},                  // the first key needs its '&'
    ValueCase{"&N=one&N=two", "N", "one"},           // the first occurrence counts
    ValueCase{"&N=a%26b&x=1", "N", "a%26b"},         // nothing is unescaped
    ValueCase{"&N=门派&O=1", "N", "门派"}));

TEST(ServerRecordTest, SetTextParsesTheKindAndAssignDropsIt)
{
    ServerRecord r;
    EXPECT_EQ(r.SetText("&C=22&A=1"), 22);
    EXPECT_EQ(r.Kind, 22);

    ServerRecord copy(r);
    EXPECT_EQ(copy.Kind, 22);

    ServerRecord assigned;
    // The text comes across but Kind stays 0; ParseKind can still get 22 back from that text.
    assigned = r;
    EXPECT_EQ(assigned.Text, r.Text);
    EXPECT_EQ(assigned.Kind, 0);
    EXPECT_EQ(assigned.ParseKind(), 22);

    // A text without &C= counts as kind 0.
    EXPECT_EQ(r.SetText("&N=x"), 0);
}

struct NumberCase {
    const char* text;
    int32_t asInt;
    int64_t asInt64;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ConversionTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ConversionTest, ReadsLikeAtoi)
{
    EXPECT_EQ(ServerRecord::ToInt(GetParam().text), GetParam().asInt);
    EXPECT_EQ(ServerRecord::ToInt64(GetParam().text), GetParam().asInt64);
}

constexpr int64_t kBig = 4294967301LL; // above 32 bits

// Reading skips leading blanks, takes a sign and stops at the first byte that is no digit: "
// -17x" gives -17, but "- 5" gives 0. Values out of range stop at the type's limit: cutting
// 4294967301 to 32 bits would give 5, and ToInt must give 2147483647.
INSTANTIATE_TEST_SUITE_P(Numbers, ConversionTest, ::testing::Values(
    NumberCase{"", 0, 0},
    NumberCase{"42", 42, 42},
    NumberCase{"  -17x", -17, -17},
    NumberCase{"+8", 8, 8},
    NumberCase{"12的", 12, 12},
    NumberCase{"abc", 0, 0},
    NumberCase{"- 5", 0, 0},
    NumberCase{"4294967301", std::numeric_limits<int32_t>::max(), kBig},
    NumberCase{"-2147483648", std::numeric_limits<int32_t>::min(), -2147483648LL},
    NumberCase{"99999999999999999999", std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max()},
    NumberCase{"-9223372036854775808", std::numeric_limits<int32_t>::min(), std::numeric_limits<int64_t>::min()}));

TEST(ServerRecordTest, FlagRulesTellEmptyOneAndZero)
{
    ServerRecord r;
    // c=2 separates IsNonZero from IsOne. d is present but empty, and HasValue treats it like the
    // missing z.
    r.SetText("&C=23&a=1&b=0&c=2&d=");
    EXPECT_TRUE(r.HasValue("b"));
    EXPECT_FALSE(r.HasValue("d"));
    EXPECT_FALSE(r.HasValue("z"));
    EXPECT_TRUE(r.IsOne("a"));
    EXPECT_FALSE(r.IsOne("c"));
    EXPECT_TRUE(r.IsNonZero("c"));
    EXPECT_FALSE(r.IsNonZero("b"));
    EXPECT_FALSE(r.IsNonZero("d"));
}

} // namespace

}  // namespace pellor
