// Bracket expressions: variables, numbers, sums and differences, choices,
// nesting, user functions, and the bounds on what a value may bring in.
#include "pellor/automation/expression/TargetResolver.h"
#include "pellor/automation/expression/VariableExpander.h"
#include "pellor/automation/expression/tests/TestWorldHost.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

// Runs texts through VariableExpander against a fake world and checks the rewritten text, the
// lines printed and the limits on growth. Most tests fill world.variables first and then compare
// input and output pairs through the fixture. A variable's value goes in as literal text, while a
// user function's body is expanded again in later passes, which is why the replacement and length
// bounds matter.
struct Case {
    const char* in;
    const char* out;
};

class Expansion : public ::testing::Test {
protected:
    // Takes the text by value because ExpandVariables rewrites it in place; the replacement count
    // it returns is dropped here.
    std::string Expand(std::string text)
    {
        expander.ExpandVariables(text);
        return text;
    }
    void ExpectTable(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.in);
            EXPECT_EQ(Expand(c.in), c.out);
        }
    }

    // The order of these three members matters: members are constructed in declaration order, the
    // resolver is built on the world, and the expander on both.
    TestWorldHost world;
    TargetResolver targets{world};
    VariableExpander expander{world, targets};
};

TEST_F(Expansion, EdgeCasesOfTheLanguage)
{
    world.variables = {{"a", "3"}, {"x", "x"}, {"n", "2"}, {"d2", "ok"}, {"hp", "150"}, {"b2", "[x]"}};
    world.variables["s"] = "x";
    // Inner brackets go first: "[d[n]]" becomes "[d2]" and then "ok". An unknown name counts as 0
    // in a sum, so "[a+b]" is 3. Only the first difference is taken, so "[10-3-2]" gives 10-3 = 7.
    // Sums wrap at 32 bits. A single '=' is no comparison, so "[hp=150?A:B]" falls to B although
    // hp is 150.
    ExpectTable({
        {"[s]", "x"},
        {"[nosuch]", ""},
        {"[123]", "123"},
        {"[12a]", ""},
        {"say []!", "say !"},
        {"[a+5]", "8"},
        {"[a+b]", "3"},
        {"[-5]", "-5"},
        {"[+5]", ""},
        {"[10-3-2]", "7"},
        {"[d[n]]", "ok"},
        {"[[hp]>100?A:B]", "A"},
        {"[[hp]>200?A:B]", "B"},
        {"[hp=150?A:B]", "B"},
        {"[x>1?a+b:c]", "0"},
        {"R[a]", "[a]"},
        {"[a] and [a]", "3 and 3"},
        {"[len(中文)]", "4"},
        {"[_HP]", "0"},
        {"[2147483647+1]", "-2147483648"},
    });
}

TEST_F(Expansion, UserFunctionsExpandTheirBodyInLaterPasses)
{
    world.variables["add(x,y)"] = "[x+y]";
    world.variables["cat(x,y)"] = "[x]+[y]";
    world.variables["one"] = "1";
    // "[add(1,2)]" first turns into its body with 1 and 2 for x and y, and a later pass sums it to
    // 3. In "cat" the '+' stands outside the brackets, so it remains text. A call with too few
    // arguments gives an empty result.
    ExpectTable({
        {"[add(1,2)]", "3"},
        {"[cat(1,2)]", "1+2"},
        {"[add([one],[one])]", "2"},
        {"[add(1)]", ""},
    });
}

TEST_F(Expansion, BracketsInsideAValueStayLiteral)
{
    // Text the server sent, captured into a variable, is never run as an expression.
    world.variables["said"] = "[status(0)][x]";
    world.variables["x"] = "boom";
    world.variables["a"] = "[a]";
    ExpectTable({
        {"/say [said]", "/say [status(0)][x]"},
        {"[a]", "[a]"},
        {"[a][x]", "[a]boom"},
    });
    EXPECT_TRUE(world.forwarded.empty());
}

TEST_F(Expansion, SelfCallingFunctionsAndGrowthAreBounded)
{
    world.variables["loop()"] = "[loop()]";
    std::string text = "[loop()]";
    // The body is again one call, so the text never runs out of brackets and only the replacement
    // bound ends the loop.
    EXPECT_EQ(expander.ExpandVariables(text), VariableExpander::kMaxReplacements);

    // Each replacement swaps one 8-byte call for two, so the text gains 8 bytes every time.
    world.variables["grow()"] = "[grow()][grow()]";
    text = "[grow()]";
    expander.ExpandVariables(text);
    EXPECT_LE(text.size(), VariableExpander::kMaxLength);
}

TEST_F(Expansion, SaysWhetherABoundStoppedIt)
{
    world.variables["loop()"] = "[loop()]";
    world.variables["grow()"] = "[grow()][grow()]";
    world.variables["a"] = "x";
    // "R[loop()]" is complete because the R prefix keeps the bracket as text, so nothing is
    // called.
    const std::pair<const char*, bool> cases[] = {
        {"[loop()]", false}, {"[grow()]", false}, {"[a][a]", true}, {"plain", true}, {"R[loop()]", true},
    };
    for (const auto& [in, complete] : cases) {
        SCOPED_TRACE(in);
        std::string text = in;
        EXPECT_EQ(expander.Expand(text).complete, complete);
    }
    // Exactly as many expressions as the bound allows is a whole expansion.
    std::string text;
    for (int i = 0; i < VariableExpander::kMaxReplacements; ++i)
        text += "[" + std::to_string(i) + "]";
    EXPECT_TRUE(expander.Expand(text).complete);
}

TEST_F(Expansion, AMarkMovesWithTheReplacementsBeforeIt)
{
    world.variables["a"] = "xyz";
    world.variables["b"] = "";
    // The mark is a byte offset into the text. In "[b][a],q" the comma at 6 moves to 3, as "[b]"
    // shrinks to nothing and "[a]" keeps its three bytes. A dropped R prefix also shifts it, from
    // 4 to 3 in "R[a],".
    struct Case {
        const char* in;
        std::size_t mark;
        const char* out;
        std::size_t moved; // npos: an expression took it in
    };
    const Case cases[] = {
        {"[a],[a]", 3, "xyz,xyz", 3},
        {"[b][a],q", 6, "xyz,q", 3},
        {"q,[a]", 1, "q,xyz", 1},
        {"[a,b]", 2, "", std::string::npos},
        {"R[a],", 4, "[a],", 3},
        {"R,", 0, ",", std::string::npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        std::size_t mark = c.mark;
        expander.Expand(text, false, &mark);
        EXPECT_EQ(text, c.out);
        EXPECT_EQ(mark, c.moved);
    }
}

TEST_F(Expansion, DebugEchoesEveryReplacementRaw)
{
    world.debug = true;
    world.variables["a"] = "x";
    EXPECT_EQ(Expand("[a]"), "x");
    ASSERT_EQ(world.rawPrinted.size(), 1u);
    EXPECT_EQ(world.rawPrinted[0], "变量：[a]=x\n");
}

TEST_F(Expansion, DoubleByteTrailBytesAreNotBrackets)
{
    // "猏" ends in 0x5D (']') and "猍" in 0x5B ('['): neither opens nor closes.
    const std::string text = "say \xAB\x5D \xAB\x5B";
    EXPECT_EQ(Expand(text), text);
    world.variables["v"] = "\xAB\x5D";
    EXPECT_EQ(Expand("[v]x"), "\xAB\x5Dx");
}

TEST_F(Expansion, ComputedNames)
{
    // Larger than 32 bits on purpose: a computed name prints the full value, unlike a sum, which
    // wraps.
    world.player.Hp = 5000000000;
    world.player.MaxMp = 40;
    world.randValues = {1, 2};
    world.alarmLeft = 12.34;
    SkillRecord force;
    force.SkillName = "内功";
    SkillRecord sword;
    sword.SkillName = "剑法";
    world.player.Skills = {force, sword};
    // Only the first pattern finds a row in the list below; nothing there fits the second.
    world.script.Follow = {"张三.*", "李四.*"};
    world.AddRow("header");
    world.AddRow("----");
    world.AddRow("张三(zhang)", 5);
    ExpectTable({
        {"[_hp]", "5000000000"},
        {"[_MaxMp]", "40"},
        {"[_随机]", "2770"}, // ((1 << 15) | 2) % 10000
        {"[_alarm]", "12.3"},
        {"[_skills]", "内功,剑法"},
        {"[_follow]", "1"},
    });
}

} // namespace

}  // namespace pellor
