// Condition texts: comparisons, "||" and "&&", malformed parts.
#include "pellor/automation/expression/ConditionEvaluator.h"
#include "pellor/automation/expression/tests/TestWorldHost.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

// Pins down what ConditionEvaluator::Evaluate returns and prints against a fake world: 1 for true,
// 0 for false, -1 when the whole text is one malformed or empty comparison. Inside "||" or "&&" a
// malformed part counts as false, so "x||1==1" is still 1 and "x&&1==1" is 0. Numbers compare by
// value, not as text, so "2>=10" is 0.
TEST(Conditions, EdgeCasesOfTheLanguage)
{
    TestWorldHost world;
    const std::pair<const char*, int> cases[] = {
        {"a == b", 0},          {"5 > 3", 1},           {"2>=10", 0},     {"abc==abc", 1},
        {"abc>=abd", 1},        {"1==1||x", 1},         {"1==2&&x", 0},   {"x||1==1", 1},   {"1==2||x", 0},
        {"x&&1==1", 0},         {"1==1&&x", 0},
        {"5==5&&3>4||1==1", 1}, {"a=b", -1},            {"  7<8  ", 1},   {"1!=1", 0},
        {"-3<2", 1},            {"9999999999>1", 1},    {"金==金", 1},    {"", -1},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ConditionEvaluator::Evaluate(text, world), expected);
    }
}

TEST(Conditions, AMalformedComparisonAlwaysSaysSo)
{
    TestWorldHost world;
    EXPECT_EQ(ConditionEvaluator::Evaluate("1==1", world), 1);
    EXPECT_TRUE(world.rawPrinted.empty());
    // Debug is off here, so only the malformed "x" leaves a line; the false "1==2" stays silent.
    EXPECT_EQ(ConditionEvaluator::Evaluate("x||1==2", world), 0);
    EXPECT_EQ(world.rawPrinted, std::vector<std::string>{"比较：x。格式错误。\n"});
}

TEST(Conditions, DebugPrintsEachComparisonRaw)
{
    TestWorldHost world;
    world.debug = true;
    EXPECT_EQ(ConditionEvaluator::Evaluate("a=b", world), -1);
    // A false left side does not end an "||", so both comparisons run and each leaves its own
    // line.
    EXPECT_EQ(ConditionEvaluator::Evaluate("1==2||2==2", world), 1);
    EXPECT_EQ(world.rawPrinted,
              (std::vector<std::string>{"比较：a=b。格式错误。\n", "比较：1==2。不满足。\n", "比较：2==2。满足。\n"}));
}

TEST(Conditions, OperatorBytesInsideDoubleByteCharactersDoNotCount)
{
    // 0x81 0x7C is one double-byte character whose trail byte is '|'.
    TestWorldHost world;
    EXPECT_EQ(ConditionEvaluator::Evaluate("\x81\x7C==\x81\x7C", world), 1);
    // The trail byte 0x7C followed by a real '|' is not "||".
    EXPECT_EQ(ConditionEvaluator::Evaluate("\x81\x7C|1==2", world), 0);
}

} // namespace

}  // namespace pellor
