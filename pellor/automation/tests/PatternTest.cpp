/*
 * Checks the way from a trigger's written pattern to a match on a line of text. The first table
 * covers placeholder and wildcard substitution, the next the regex matchers that must hit at the
 * start of the text, and the last runs both steps together through CommandRecord. Between them
 * stand tests for null handles, GBK trail bytes, named groups and runaway patterns. Expected
 * strings compare as GBK bytes, so the literals must reach the compiler's output in that encoding.
 */
#include "pellor/automation/CommandRecord.h"
#include "pellor/automation/MatchAtStart.h"
#include "pellor/automation/Regex.h"
#include "pellor/automation/SubstitutePlaceholders.h"

#include <gtest/gtest.h>

namespace {

struct SubstCase {
    const char* text;
    const char* name;
    const char* id;
    const char* tie;
    bool isPattern;
    bool keepR;
    const char* expected;
};

TEST(SubstitutePlaceholders, Table)
{
    // The rows pin the order of replacement: $Name goes in before $ID, so a name of "A$IDB" with
    // id "x" ends as "AxB", while a $tie value of "$tie" is not expanded again. An empty name
    // leaves "$Name" standing. A leading capital R marks a ready regex: its wildcards stay as
    // written, and the R is dropped unless keepR is set.
    const SubstCase cases[] = {
        {"看起来*想杀死你！", "", "", "", true, false, "看起来.*想杀死你！"},
        {"a?c", "", "", "", true, false, "a.c"},
        {"a.c", "", "", "", true, false, "a.c"},
        {"R^你.*", "", "", "", true, false, "^你.*"},
        {"R^你.*", "", "", "", true, true, "R^你.*"},
        {"r*", "", "", "", true, false, "r.*"},
        {"R", "", "", "", true, false, ""},
        {"", "", "", "", true, false, ""},
        {"*?*", "", "", "", false, false, "*?*"},
        {"give $tie to $ID", "n", "7", "金创药", false, true, "give 金创药 to 7"},
        {"$Name", "", "x", "", false, false, "$Name"},
        {"$Name", "A$IDB", "x", "", false, false, "AxB"},
        {"$ID$ID$id", "", "1", "", false, false, "11$id"},
        {"$tie$tie", "", "", "$tie", false, false, "$tie$tie"},
        {"$Name说：*", "张三", "", "", true, false, "张三说：.*"},
        {"R$Name", "Rex", "", "", true, false, "Rex"},
        {"V@$Name*", "甲", "", "", true, false, "V@甲.*"},
    };
    for (const auto& c : cases) {
        // Each row needs its own string, since the substitution rewrites its argument in place.
        std::string text = c.text;
        SubstitutePlaceholders(text, c.name, c.id, c.tie, c.isPattern, c.keepR);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

struct MatchCase {
    const char* text;
    const char* pattern;
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its pattern
// instead of dumping the struct's bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.pattern; }

class AtStart : public ::testing::TestWithParam<MatchCase> {};

// Both matchers must agree on every case.
TEST_P(AtStart, BothMatchersAgree)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(RegexMatchAtStart(c.text, c.pattern), c.matches);
    RegexHandle kept = Regex::Compile(c.pattern, Regex::Anchor::AtStart);
    EXPECT_EQ(CompiledMatchAtStart(c.text, kept), c.matches);
    // Even a handle compiled to match anywhere must hit only at the start here, so "好" against
    // "你好" stays false.
    RegexHandle loose = Regex::Compile(c.pattern, Regex::Anchor::Anywhere);
    EXPECT_EQ(CompiledMatchAtStart(c.text, loose), c.matches);
}

// The anchor must bind every alternative: "x|a" may not find the "a" inside "ba". A pattern that
// does not compile, such as "(", counts as no match.
const MatchCase kMatchCases[] = {
    {"你好", "好", false},
    {"你好", "你", true},
    {"abc", "a.c", true},
    {"xabc", "a.c", false},
    {"abcdef", "abc", true},
    {"Abc", "abc", false},
    {"a\nb", "a.b", false},
    {"你好", "(", false},
    {"", "", true},
    {"ab", "b|a", true},
    {"ba", "x|a", false},
    {"一二三四五六七八九十", "(一)(二)(三)(四)(五)(六)(七)(八)(九)(十)(.*)", true},
    // GBK characters whose trail byte is '[', '\', ']', '^', '{', '|' or '}'
    {"禰是", "禰是", true},
    {"禱告", "禱告", true},
    {"禱.", "禱\\.", true},
    {"禱x", "禱\\.", false},
    {"竇娥", "竇娥", true},
    {"篰子", "篰子", true},
    {"祙衣", "祙衣", true},
    {"衣", "祙衣", false},
    {"竇禰", "[竇]", true},
    {"ax", "[a竇]x", true}, // 竇's ']' must not close the class
    {"x祘2}", "x祘2}", true}, // 祘's '{' must not start a repeat
    {"看禱告", "看.*告", true},
    {"x", "\\x", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, AtStart, ::testing::ValuesIn(kMatchCases));

TEST(CompiledMatchAtStart, NullHandleNeverMatches)
{
    // A null handle gives no match even for empty text, which an empty but valid pattern does
    // match.
    EXPECT_FALSE(CompiledMatchAtStart("anything", RegexHandle()));
    EXPECT_FALSE(CompiledMatchAtStart("", static_cast<const Regex*>(nullptr)));
}

TEST(Regex, EscapesOnlyMetaTrailBytes)
{
    // The character is the bytes B6 5C; a backslash goes in between, so the regex reads 5C as a
    // literal. Single-byte metacharacters stay untouched, as they are the pattern's own syntax.
    EXPECT_EQ(Regex::EscapeGbkTrailBytes("禱"), "\xB6\\\x5C");
    EXPECT_EQ(Regex::EscapeGbkTrailBytes("碼"), "碼"); // trail 'a' must stay a letter
    EXPECT_EQ(Regex::EscapeGbkTrailBytes("a[b]\\d|^"), "a[b]\\d|^");
}

TEST(Regex, NamedGroupsOfASearch)
{
    RegexHandle re = Regex::Compile("获得(?<exp>-?\\d+)点(?<opt>x)?", Regex::Anchor::Anywhere);
    ASSERT_TRUE(re);
    std::string line = "你获得-120点经验";
    Regex::Match m;
    ASSERT_TRUE(re->Search(line, m));
    std::string exp;
    EXPECT_TRUE(re->NamedGroup(line, m, "exp", exp));
    EXPECT_EQ(exp, "-120");
    std::string opt = "unchanged";
    // The group "opt" exists but took no part in this match, and "none" is not in the pattern;
    // both report false.
    EXPECT_FALSE(re->NamedGroup(line, m, "opt", opt));
    EXPECT_FALSE(re->NamedGroup(line, m, "none", opt));
    EXPECT_FALSE(re->Search("没有", m));
}

TEST(Regex, RunawayBacktrackingEndsAsNoMatch)
{
    // Nothing can follow the end of the text, so the x never matches, yet 5000 letters can be
    // split into a and aa in a huge number of ways. The matcher must give up and return false.
    RegexHandle re = Regex::Compile("(a|aa)*(b|c)*$x", Regex::Anchor::AtStart);
    ASSERT_TRUE(re);
    EXPECT_FALSE(re->MatchesAtStart(std::string(5000, 'a')));
}

struct WildcardCase {
    const char* pattern;
    const char* line;
    bool fires;
};

TEST(CommandRecord, PreparedPatternsMatchLines)
{
    // A "?" stands for exactly one character, so "a?c" rejects "ac". A lone R leaves an empty
    // pattern, which must not fire on every line.
    const WildcardCase cases[] = {
        {"看起来*想杀死你！", "看起来张三想杀死你！", true},
        {"看起来*想杀死你！", "他看起来张三想杀死你！", false},
        {"你*了", "你赢了！", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"R^你.*", "你好", true},
        {"R(你|我)好", "我好", true},
        {"R", "anything", false},
        {"r*", "rest", true},
        {"禱*", "禱告", true},
        {"竇?", "竇x", true},
    };
    for (const auto& c : cases) {
        CommandRecord r;
        r.Msg = c.pattern;
        // Compiled is read only after Prepare; these patterns hold no placeholders, so the name
        // and id do not affect the outcome.
        r.Prepare("张三", "9", "", true);
        EXPECT_EQ(CompiledMatchAtStart(c.line, r.Compiled), c.fires) << c.pattern << " / " << c.line;
    }
}

} // namespace
