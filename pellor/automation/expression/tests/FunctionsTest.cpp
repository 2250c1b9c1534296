// The function library, the method form and the number rules of its results.
#include "pellor/patterns/Regex.h"
#include "pellor/patterns/SubstitutePlaceholders.h"
#include "pellor/automation/expression/PatternText.h"
#include "pellor/automation/expression/TargetResolver.h"
#include "pellor/automation/expression/VariableExpander.h"
#include "pellor/automation/expression/VariableFunctions.h"
#include "pellor/automation/expression/tests/TestWorldHost.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

// Exercises the bracket function library by expanding whole texts against a fake world, so
// argument splitting, nesting and number formatting are covered along with each function. Most
// tests fill the world's variables, skills, objects or list rows and then run a table of inputs
// and outputs. Other tests call the pattern converter directly, since typed patterns must end up
// with the same regular expression as script list entries. Two static functions are also called
// without an expander.
struct Case {
    const char* in;
    const char* out;
};

class Functions : public ::testing::Test {
protected:
    void ExpectTable(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.in);
            std::string text = c.in;
            expander.ExpandVariables(text);
            EXPECT_EQ(text, c.out);
        }
    }

    TestWorldHost world;
    TargetResolver targets{world};
    VariableExpander expander{world, targets};
};

// 丄 and 乤 are 0x81 'A' and 0x81 'a': their trail bytes are letters, which
// never fold and never start a match; positions stay byte counts.
TEST_F(Functions, TextFunctionsCompareWholeCharacters)
{
    // Text positions count bytes from 0, while indexof counts elements from 1 and seeks its last
    // argument among the ones before it. So "[find(A丄A,A,1)]" starts at byte 1, steps over the
    // two-byte character and finds the A at 3.
    ExpectTable({
        {"[indexof(丄,乤)]", "-1"},
        {"[indexof(乤,丄,丄)]", "2"},
        {"[indexof(x丄,X丄)]", "1"},
        {"[find(丄,A)]", "-1"},
        {"[find(丄A,A)]", "2"},
        {"[find(A丄A,A,1)]", "3"},
        {"[find(丄丄,丄,1)]", "2"},
        {"[find(中文,文)]", "2"},
        {"[rfind(丄,A)]", "-1"},
        {"[rfind(A丄,A)]", "0"},
        {"[rfind(丄A丄,丄)]", "3"},
    });
}

TEST_F(Functions, TextAndArrayFunctions)
{
    // An array is plain text with commas and a map is an array of key:value elements, so
    // "[keys([m])]" first becomes "[keys(j:1,k:2)]" and the commas then separate the arguments.
    world.variables = {{"arr", "p,q,r"}, {"m", "j:1,k:2"}};
    // The trailing arguments are the parameters and everything before them is the array. Element
    // positions start at 1, but insert takes the number of elements to stand before the new one: 0
    // puts it first, and 3 on a one-element array pads with two empty ones. A negative substr
    // start is clamped to 0. key and value split at the last colon. Function names are
    // case-sensitive, so "KEY" gives nothing. The method form uses the variable's value, or the
    // name itself when there is no such variable, as in "abc.len()".
    ExpectTable({
        {"[len(abcd)]", "4"},
        {"[find(abcdebcde,bc)]", "1"},
        {"[find(abcdebcde,bc,2)]", "5"},
        {"[find(abcde,a,-1)]", "-1"},
        {"[find(abc,z)]", "-1"},
        {"[find(abc)]", ""},
        {"[substr(abcde,2,2)]", "cd"},
        {"[substr(abcde,-3,2)]", "ab"},
        {"[substr(abcde,9,2)]", ""},
        {"[substr(abc,1)]", ""},
        {"[rfind(abcabc,bc)]", "4"},
        {"[cmp(abc,a.c)]", "1"},
        {"[cmp(xabc,a.c)]", "0"},
        {"[at(a,b,c,2)]", "b"},
        {"[at(x:1,y:2,y)]", "2"},
        {"[at(a,b,9)]", ""},
        {"[indexof(a,B,c,b)]", "2"},
        {"[indexof(a)]", "-1"},
        {"[size()]", "0"},
        {"[size(a,,b)]", "3"},
        {"[insert(a,b,0,z)]", "z,a,b"},
        {"[insert(a,3,z)]", "a,,,z"},
        {"[insert(a,-1,z)]", ""},
        {"[insert(a,99999999,z)]", ""},
        {"[remove(a,b,c,2)]", "a,c"},
        {"[remove(a,b,c,4)]", ""},
        {"[key(a:b:c)]", "a:b"},
        {"[value(a:b:c)]", "c"},
        {"[value(abc)]", "abc"},
        {"[KEY(a:b)]", ""},
        {"[keys([m])]", "j,k"},
        {"[values([m])]", "1,2"},
        {"[size([keys([m])])]", "2"},
        {"[setat(p,q,r,2,x)]", "p,x,r"},
        {"[setat(j:1,k:2,k,v)]", "j:1,k:v"},
        {"[setat(j:1,k:2,m,3)]", "j:1,k:2,m:3"},
        {"[setat(,1,x)]", ""},
        {"[arr.size()]", "3"},
        {"[arr.at(2)]", "q"},
        {"[abc.len()]", "3"},
    });
}

TEST_F(Functions, NumbersRangesAndTimes)
{
    // A range without a step runs towards its end, and a step of 0 or of the wrong sign gives
    // nothing. The range ending at 2147483647 must stop without counting past it. Times wrap at
    // midnight: 000100 minus 235900 is 60 - 86340 = -86280 seconds, plus 86400 makes 120. The last
    // case needs more than 32 bits: 43200 + 2147483647 leaves 54847 after whole days, which is
    // 15:14:07.
    ExpectTable({
        {"[range(1,5)]", "1,2,3,4,5"},
        {"[range(5,1)]", "5,4,3,2,1"},
        {"[range(1,5,-1)]", ""},
        {"[range(1,10,4)]", "1,5,9"},
        {"[range(1,5,0)]", ""},
        {"[range(-2147483648,2147483647)]", ""},
        {"[range(2147483646,2147483647)]", "2147483646,2147483647"},
        {"[max()]", "-2147483647"},
        {"[min()]", "2147483647"},
        {"[max(3,-2,7)]", "7"},
        {"[min(3,-2,7)]", "-2"},
        {"[max(-2147483648)]", "-2147483648"},
        {"[difftime(235900,000100)]", "120"},
        {"[difftime(120000,130000,h)]", "1"},
        {"[difftime(120000,121000,M)]", "10"},
        {"[difftime(1200)]", ""},
        {"[addtime(235930,60)]", "000030"},
        {"[addtime(000010,-20)]", "235950"},
        {"[addtime(120000,2147483647)]", "151407"},
    });
}

TEST_F(Functions, CharacterAndListFunctions)
{
    SkillRecord sword;
    sword.SkillId = "sword";
    sword.SkillName = "基本剑法";
    sword.Level = 80;
    sword.MappedTo = "dugu-sword";
    SkillRecord dugu;
    dugu.SkillId = "dugu-sword";
    dugu.SkillName = "独孤九剑";
    // The trailing comma must not show up in the result: "[canenable(dugu-sword)]" is just
    // "sword". Asked about the basic skill, canenable works the other way round and names the
    // skills that list it.
    dugu.ValidEnable = "sword,";
    world.player.Skills = {sword, dugu};
    SpellRecord po;
    po.SkillId = "dugu-sword";
    po.CastName = "pojian";
    po.SpellName = "破剑式";
    world.player.Spells = {po};
    // count adds up the quantities of matching objects rather than the entries: this one entry of
    // 3 gives 3, and the two swords of 1 each give 2.
    world.AddObject(world.player, 1, "金疮药", "yao", 3);
    // equip works both ways: slot 5 gives the id "sword", and "sword" gives slot 5. An object
    // carried but not worn gives 0, and one not carried gives -1.
    world.AddObject(world.player, 2, "长剑", "sword", 1).EquipSlot = 5;
    world.AddObject(world.player, 3, "长剑", "sword2", 1);
    world.AddObject(world.scene, 4, "店小二", "xiao er");
    world.AddRow("场景：广场");
    world.AddRow("----");
    world.AddRow("店小二(xiao er)", 4);
    // In has, "|n" asks for at least n. This row holds 2, so "|2" is met and "|3" is not.
    world.AddRow("数量2 金币", 9);
    world.script.Goods = {"金.*"};
    world.script.Notar = {"数量.*"};
    ExpectTable({
        {"[skill(sword)]", "80"},
        {"[skill(基本剑法)]", "80"},
        {"[skill()]", "0"},
        {"[enabled(sword)]", "dugu-sword"},
        {"[canenable(dugu-sword)]", "sword"},
        {"[canenable(sword)]", "dugu-sword"},
        {"[skillname(dugu-sword)]", "独孤九剑"},
        {"[magic(独孤九剑)]", "pojian"},
        {"[magicname(pojian)]", "破剑式"},
        {"[count(金*)]", "3"},
        {"[count(长剑)]", "2"},
        {"[ecount(xiao er)]", "1"},
        {"[equip(5)]", "sword"},
        {"[equip(6)]", ""},
        {"[equip(sword)]", "5"},
        {"[equip(sword2)]", "0"},
        {"[equip(axe)]", "-1"},
        {"[has(*小二)]", "1"},
        {"[has(*金币|3)]", "0"},
        {"[has(*金币|2)]", "1"},
        {"[has(@@)]", "0"},
        {"[teamcount()]", "-1"},
    });
}

// A pattern typed into a command reads as a list entry of the script does:
// only '*' and '?' widen, every other byte keeps its meaning; the script's
// Name, ID and TransObj go in as literal text.
TEST(PatternText, UserBytesKeepTheirMeaningAsInTheLists)
{
    const char* const typed[] = {"a.c", "a(b|c)", "x+y", "[ab]*", "?.", "^你$", "禱*", "R^a.c", "R(x|y)+", "a\\d"};
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        std::string listed = text;
        // The conversion used for script lists supplies the expected value, so a change to either
        // converter that breaks their agreement shows up here.
        SubstitutePlaceholders(listed, "", "", "", true, false);
        EXPECT_EQ(PatternText::FromScript(text, "", "", ""), listed);
    }
    EXPECT_EQ(PatternText::FromScript("$Name*", "a.b", "", ""), "a\\.b.*");
    // The R prefix keeps the typed bytes as a regular expression, so '|' still separates
    // alternatives, yet the inserted ID is escaped.
    EXPECT_EQ(PatternText::FromScript("R$ID|x", "", "(1)", ""), "\\(1\\)|x");
    // FromWildcard gives R no special meaning: it stays an ordinary letter, and '?' still becomes
    // '.'.
    EXPECT_EQ(PatternText::FromWildcard("R$tie?", "", "", "[甲]"), "R\\[甲\\].");
}

// A lead byte before a byte that cannot end a character is a byte of its
// own: the placeholder or wildcard after it still counts, and the escaping
// of a value never pairs with it.
TEST(PatternText, StrayLeadBytesStandAlone)
{
    struct Converted {
        const char* text;
        const char* name;
        const char* tie;
        const char* pattern;
    };
    // In the first row the empty group "(?:)" keeps the stray 0x81 from joining the 'a' of the
    // name into one double-byte character. In the last row a stray lead byte inside a value is
    // written as \x{81} for the same reason.
    const Converted converted[] = {
        {"\x81$Name", "a.b", "", "\x81(?:)a\\.b"},
        {"\x81*", "", "", "\x81.*"},
        {"\x81?$tie", "", "[甲]", "\x81.\\[甲\\]"},
        {"R\x81(x|y)", "", "", "\x81(x|y)"}, // the user's own bytes keep their meaning
        {"$Name\x81*", "\x81(", "", "\\x{81}\\(\x81.*"},
    };
    for (const Converted& c : converted) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PatternText::FromScript(c.text, c.name, "", c.tie), c.pattern);
    }

    // Escaped text, alone or as a value after the user's stray byte, matches
    // exactly itself.
    const char* const literal[] = {"\x81(", "\x81*a", "a\x81", "\xFE.\xB1[", "\x81" "1+", "乗(", "\x81\x01)"};
    for (const char* text : literal) {
        SCOPED_TRACE(text);
        const RegexHandle alone = Regex::Compile(PatternText::Whole(PatternText::Escape(text)), Regex::Anchor::AtStart);
        ASSERT_TRUE(alone);
        EXPECT_TRUE(alone->MatchesAtStart(text));
        EXPECT_FALSE(alone->MatchesAtStart(std::string(text) + "x"));
        const RegexHandle after =
            Regex::Compile(PatternText::Whole(PatternText::FromScript("R\x81$Name", text, "", "")), Regex::Anchor::AtStart);
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->MatchesAtStart(std::string("\x81") + text));
    }
}

TEST_F(Functions, TypedPatternsMatchAsRegularExpressions)
{
    world.AddRow("abc");
    world.AddRow("数量3 xyz");
    world.AddObject(world.player, 9, "abc", "a1");
    // count reads '|' as alternation, so "a.c|q" finds "abc"; in has, the "|3" is split off as a
    // quantity before matching.
    ExpectTable({
        {"[has(a.c)]", "1"},
        {"[has(a\\.c)]", "0"},
        {"[has(*x.z|3)]", "1"},
        {"[count(a.c)]", "1"},
        {"[count(a.c|q)]", "1"},
        {"[count(a\\.c)]", "0"},
    });
    EXPECT_TRUE(world.printed.empty());
}

// A pattern that does not compile says so, and matches nothing.
TEST_F(Functions, PatternsThatDoNotCompileAreReported)
{
    world.AddRow("xa");
    world.AddObject(world.player, 9, "xa", "a1");
    // The reported pattern is the one handed to the compiler, so count shows its grouping and end
    // anchor: "(+a)$". The group makes the anchor apply to every alternative.
    const std::pair<const char*, const char*> cases[] = {
        {"[has(+a)]", "+a"}, {"[count(+a)]", "(+a)$"}, {"[cmp(+a,+a)]", "+a"}};
    for (const auto& [in, pattern] : cases) {
        SCOPED_TRACE(in);
        world.printed.clear();
        std::string text = in;
        expander.ExpandVariables(text);
        EXPECT_EQ(text, "0");
        EXPECT_EQ(world.Joined(), std::string("【系统】模式无法使用：") + pattern + "\n");
    }
    // Not while a pattern is expanded: the line would be matched again.
    world.printed.clear();
    std::string text = "[has(+a)]";
    // The second argument says that a pattern is being expanded; the result is still 0, only the
    // system line is left out.
    expander.ExpandVariables(text, true);
    EXPECT_EQ(text, "0");
    EXPECT_TRUE(world.printed.empty());
}

TEST_F(Functions, StatusMovesTheTargetBackAndPatternsNeverMoveIt)
{
    GameObject& waiter = world.AddObject(world.scene, 4, "店小二", "xiao er");
    waiter.Status = 3;
    world.AddObject(world.scene, 5, "狗", "dog").Status = 7;
    world.player.Status = 1;
    world.targetId = 5;

    // The first call has to look at another object, and the second shows that the target is back
    // on the dog: 3, then 7, then the player's own 1.
    std::string text = "[status(xiao er)] [status()] [status(hero)]";
    expander.ExpandVariables(text);
    EXPECT_EQ(text, "3 7 1");
    EXPECT_EQ(world.targetId, 5);
    EXPECT_EQ(world.caption, "狗");

    // From a pattern: no target change, no lookup sent for an unknown account.
    world.menuRebuilds = 0;
    // The unknown account leaves the current target in place, so the first call gives the dog's 7,
    // and the second still reads the waiter's 3.
    text = "[status(12345)][status(xiao er)]";
    expander.ExpandVariables(text, true);
    EXPECT_EQ(text, "73");
    EXPECT_EQ(world.menuRebuilds, 0);
    EXPECT_TRUE(world.forwarded.empty());
    EXPECT_FALSE(world.lookupPending);
}

TEST_F(Functions, TeamCountOfAFightSeenFromOutside)
{
    GameObject& fight = world.AddObject(world.scene, 30, "比武", "fight");
    // Seen from outside, team sizes come from this text: TA holds three entries split by ';' and
    // TB holds one.
    fight.SetText("&C=17&F=1&TA=12345678a;b;c&TB=12345678d");
    world.targetId = 30;
    ExpectTable({{"[teamcount(0)]", "3"}, {"[teamcount(1)]", "1"}, {"[teamcount(2)]", "0"}});
    // Inside a fight the text no longer counts. The Team fields do, and the player plus one scene
    // object on team 1 make 2.
    world.inFight = 1;
    world.player.Team = 1;
    world.scene.Objects[0].Team = 1;
    ExpectTable({{"[teamcount(1)]", "2"}});
}

TEST(FunctionsDirect, SetAtForElementAssignment)
{
    // The last two arguments are the position or key and the value. A position beyond the end
    // leaves the array unchanged, while a new key is added as key:value.
    EXPECT_EQ(VariableFunctions::SetAt({"p", "q", "r", "5", "x"}), "p,q,r");
    EXPECT_EQ(VariableFunctions::SetAt({"", "k", "v"}), "k:v");
    EXPECT_EQ(VariableFunctions::Seconds("0101"), 0);
    EXPECT_EQ(VariableFunctions::Seconds("010203"), 3723);
}

} // namespace

}  // namespace pellor
