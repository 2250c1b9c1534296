/*
 * Runs VariableCommand's set and unset commands on small in-memory tables and compares the printed
 * lines and the table left behind. The tests pin one rule throughout: a name that starts with an
 * underscore is internal, so these commands neither change nor remove it, and the plain listing
 * leaves it out. SetCase rows cover the set forms that need no element setter; the separate tests
 * cover debug output, listing, array elements and patterns.
 */
#include "pellor/core/dispatch/VariableCommand.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

using Table = VariableCommand::Table;
using Lines = std::vector<std::string>;

// One run of Set: before goes in, and after is compared as a whole table, so a refused command
// also proves that nothing else changed.
struct SetCase {
    const char* name;
    Table before;
    const char* command;
    bool silent;
    Table after;
    Lines printed;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class VariablesSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(VariablesSetTest, ChangesTableAndPrints)
{
    const SetCase& c = GetParam();
    Table table = c.before;
    const Lines printed = VariableCommand::Set(table, c.command, c.silent, false, nullptr);
    EXPECT_EQ(table, c.after);
    EXPECT_EQ(printed, c.printed);
}

// A sign directly after the name does arithmetic, so a+3 turns 5 into 8, while a blank before it
// makes +3 the value itself. Text that is no number counts as 0, which is why n+x ends at 0, and
// sums wrap at 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Commands, VariablesSetTest,
    ::testing::Values(
        SetCase{"assign", {}, "!set a 5", false, {{"a", "5"}}, {"你设置环境变量：a 为 5。\n"}},
        SetCase{"add", {{"a", "5"}}, "!set a+3", false, {{"a", "8"}}, {"你设置环境变量：a 为 8。\n"}},
        SetCase{"subtract", {{"a", "8"}}, "!set a-10", false, {{"a", "-2"}}, {"你设置环境变量：a 为 -2。\n"}},
        SetCase{"createEmpty", {}, "!set b", false, {{"b", ""}}, {"你设置环境变量：b 为 。\n"}},
        SetCase{"keepsBlanks", {}, "!set x 1 2 3", false, {{"x", "1 2 3"}}, {"你设置环境变量：x 为 1 2 3。\n"}},
        SetCase{"blankBeforePlus", {}, "!set a +3", false, {{"a", "+3"}}, {"你设置环境变量：a 为 +3。\n"}},
        SetCase{"notANumber", {{"n", "abc"}}, "!set n+x", false, {{"n", "0"}}, {"你设置环境变量：n 为 0。\n"}},
        SetCase{"addToMissing", {}, "!set m+4", false, {{"m", "4"}}, {"你设置环境变量：m 为 4。\n"}},
        SetCase{"silent", {}, "!sset a 1", true, {{"a", "1"}}, {}},
        SetCase{"internalAssign", {}, "!set _x 1", false, {}, {"不能改变内部变量_x。\n"}},
        SetCase{"internalAdd", {{"_x", "1"}}, "!set _x+1", false, {{"_x", "1"}}, {"不能改变内部变量_x。\n"}},
        SetCase{"internalBare", {}, "!set _x", false, {}, {"不能改变内部变量_x。\n"}},
        SetCase{"noBlankAfterWord", {}, "!setx 1", false, {}, {}},
        SetCase{"wraps32Bit", {{"w", "2147483647"}}, "!set w+1", false, {{"w", "-2147483648"}},
                {"你设置环境变量：w 为 -2147483648。\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VariablesSet, DebugEchoesEvenWhenSilent)
{
    Table table;
    EXPECT_EQ(VariableCommand::Set(table, "!sset a 1", true, true, nullptr), Lines{"set:a -> 1\n"});
    EXPECT_EQ(VariableCommand::Set(table, "!set a 2", false, true, nullptr),
              (Lines{"你设置环境变量：a 为 2。\n", "set:a -> 2\n"}));
}

TEST(VariablesSet, ListingLeavesInternalOutUnlessSilentForm)
{
    Table table{{"a", "1"}, {"_场景", "广场"}};
    const Lines user = VariableCommand::Set(table, "!set", false, false, nullptr);
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0], "你目前设定的环境变数有：\na = 1\n");
    const Lines all = VariableCommand::Set(table, "!sset", true, false, nullptr);
    ASSERT_EQ(all.size(), 1u);
    // Each row is searched for alone, so the silent listing's heading and row order stay free to
    // change.
    EXPECT_NE(all[0].find("_场景 = 广场\n"), std::string::npos);
    EXPECT_NE(all[0].find("a = 1\n"), std::string::npos);
}

TEST(VariablesSet, ElementAssignmentHandsArrayTextToSetAt)
{
    Table table{{"arr", "p,q,r"}};
    std::string seenText;
    std::vector<std::string> seenFields;
    auto setAt = [&](const std::string& text, const std::vector<std::string>& fields) {
        seenText = text;
        seenFields = fields;
        return std::string("p,x,r");
    };
    const Lines printed = VariableCommand::Set(table, "!set arr.at(2) x", false, false, setAt);
    // The setter gets the array text, the index and the value joined by commas, and the same parts
    // as separate fields.
    EXPECT_EQ(seenText, "p,q,r,2,x");
    EXPECT_EQ(seenFields, (std::vector<std::string>{"p", "q", "r", "2", "x"}));
    // The setter's result replaces the whole array text, while the notice names the element and
    // its new value.
    EXPECT_EQ(table.at("arr"), "p,x,r");
    EXPECT_EQ(printed, Lines{"你设置环境变量：arr.at(2) 为 x。\n"});

    Table empty;
    VariableCommand::Set(empty, "!set none.at(k) v", false, false, setAt);
    // A missing array counts as empty text, so the joined string starts with a comma.
    EXPECT_EQ(seenText, ",k,v");
}

TEST(VariablesUnset, RemovesWholeNameMatchesOnlyAndNeverInternal)
{
    Table table{{"hp", "1"}, {"hpmax", "2"}, {"f(a)", "3"}, {"_hp", "4"}, {"mp", "5"}, {"hero1", "6"}};
    EXPECT_EQ(VariableCommand::Unset(table, "hp", "", "", ""), Lines{"Ok.\n"});
    EXPECT_EQ(table.count("hp"), 0u);
    EXPECT_EQ(table.count("hpmax"), 1u);
    // The brackets are part of the name here and must not act as pattern syntax.
    VariableCommand::Unset(table, "f(a)", "", "", "");
    EXPECT_EQ(table.count("f(a)"), 0u);
    // $ID becomes hero and the question mark takes one more character, so hero1 goes.
    VariableCommand::Unset(table, "$ID?", "", "hero", "");
    EXPECT_EQ(table.count("hero1"), 0u);
    // After the leading R comes a regular expression, which takes hpmax and mp.
    VariableCommand::Unset(table, "R[hm]p.*", "", "", "");
    EXPECT_EQ(table, (Table{{"_hp", "4"}}));
}

TEST(VariablesUnset, WildcardStarTakesEveryUserVariable)
{
    Table table{{"a", "1"}, {"b", "2"}, {"_c", "3"}};
    VariableCommand::Unset(table, "*", "", "", "");
    EXPECT_EQ(table, (Table{{"_c", "3"}}));
}

TEST(VariablesUnset, RefusesEmptyAndInternalPatterns)
{
    Table table{{"_a", "1"}, {"b", "2"}};
    EXPECT_EQ(VariableCommand::Unset(table, "", "", "", ""), Lines{"变量名不能为空。\n"});
    EXPECT_EQ(VariableCommand::Unset(table, "_a", "", "", ""), Lines{"不能删除内部变量。\n"});
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(VariableCommand::UnsetAll(table), Lines{"Ok.\n"});
    EXPECT_EQ(table, (Table{{"_a", "1"}}));
}

} // namespace

}  // namespace pellor
