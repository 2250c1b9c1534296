/*
 * Checks the way from a script's pattern text to a match: placeholders and wildcards are turned
 * into a regular expression, which is compiled over GBK bytes and then tested or searched. The
 * tables run their patterns in several forms, anchored or not and interpreted or translated,
 * because the answer must not depend on the form. Separate tests cover heavy backtracking, the
 * refusal of UTF mode and zero bytes, and one pattern shared by several threads.
 */
#include "pellor/patterns/CommandRecord.h"
#include "pellor/patterns/MatchAtStart.h"
#include "pellor/patterns/Regex.h"
#include "pellor/patterns/SubstitutePlaceholders.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pellor {

namespace {

struct SubstCase {
    const char* text;
    const char* name;
    const char* id;
    const char* tie;
    bool isPattern;
    // Has an effect only when isPattern is set and the text, after the placeholders are filled in,
    // begins with 'R'.
    bool keepR;
    const char* expected;
};

TEST(SubstitutePlaceholders, Table)
{
    // The three placeholders are filled in one after another, so a name that contains "$ID" has it
    // replaced in the next step: "A$IDB" becomes "AxB". Within one step nothing is scanned again,
    // which is why a tie of "$tie" ends. The test for 'R' comes last: "R$Name" with "Rex" is
    // "RRex" by then and loses one 'R'.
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

// GoogleTest finds this by argument type and prints the pattern for a failed case instead of the
// struct's bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.pattern; }

class AtStart : public ::testing::TestWithParam<MatchCase> {};

// Both matchers must agree on every case.
TEST_P(AtStart, BothMatchersAgree)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(RegexMatchAtStart(c.text, c.pattern), c.matches);
    // Use is left at Kept, so this form is translated where the library can, while the call above
    // compiles for one interpreted test.
    RegexHandle kept = Regex::Compile(c.pattern, Regex::Anchor::AtStart);
    EXPECT_EQ(CompiledMatchAtStart(c.text, kept), c.matches);
    // Without the anchor the search may succeed further in, and the answer then rests on the match
    // offset: 好 is found in "你好" at byte 2, which gives false.
    RegexHandle loose = Regex::Compile(c.pattern, Regex::Anchor::Anywhere);
    EXPECT_EQ(CompiledMatchAtStart(c.text, loose), c.matches);
}

// "(" does not compile and so counts as no match. "b|a" matches "ab" because the second
// alternative fits at the first byte. The row with eleven groups needs twelve pairs, more than the
// ten kept, and must still count as a match. "\\x" is an escape the library knows, so it is not
// taken as the letter x.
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
    // One call for each overload: the handle version passes its raw pointer on, so both end at the
    // same null test.
    EXPECT_FALSE(CompiledMatchAtStart("anything", RegexHandle()));
    EXPECT_FALSE(CompiledMatchAtStart("", static_cast<const Regex*>(nullptr)));
}

TEST(Regex, EscapesOnlyMetaTrailBytes)
{
    // The trail byte of 禱 is itself a backslash, so the result holds two of them: the added one
    // and the character's own.
    EXPECT_EQ(Regex::EscapeGbkTrailBytes("禱"), "\xB6\\\x5C");
    EXPECT_EQ(Regex::EscapeGbkTrailBytes("碼"), "碼"); // trail 'a' must stay a letter
    // Characters such as '[' and '|' that stand on their own keep their meaning and get no
    // backslash.
    EXPECT_EQ(Regex::EscapeGbkTrailBytes("a[b]\\d|^"), "a[b]\\d|^");
    // A stray lead byte pairs with nothing: the '*' after it is a repeat.
    EXPECT_EQ(Regex::EscapeGbkTrailBytes("\x81*abc"), "\x81*abc");
    const RegexHandle stray = Regex::Compile("\x81*abc", Regex::Anchor::AtStart);
    ASSERT_TRUE(stray);
    EXPECT_TRUE(stray->MatchesAtStart("abc"));
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the escape.
    EXPECT_TRUE(stray->MatchesAtStart("\x81\x81" "abc"));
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
    // The opt group is number 2 and took no part, so the match count is 2 and NamedGroup refuses
    // it by number. The output string is written only on success, so it can serve both failing
    // calls.
    std::string opt = "unchanged";
    EXPECT_FALSE(re->NamedGroup(line, m, "opt", opt));
    EXPECT_FALSE(re->NamedGroup(line, m, "none", opt));
    // A failed search changes only m.count; the offsets of the earlier match stay in m, so the
    // result has to be checked before they are used.
    EXPECT_FALSE(re->Search("没有", m));
}

TEST(Regex, RunawayBacktrackingEndsAsNoMatch)
{
    // A run of a's can be divided between "a" and "aa" in exponentially many ways, and "$x" cannot
    // match after any of them. Reaching a limit gives a negative code, which MatchesAtStart
    // reports as no match. Both runs are tested because translated code is bound by its fixed
    // stack and the interpreter by the depth limit.
    RegexHandle re = Regex::Compile("(a|aa)*(b|c)*$x", Regex::Anchor::AtStart);
    ASSERT_TRUE(re);
    EXPECT_FALSE(re->MatchesAtStart(std::string(5000, 'a')));
    EXPECT_FALSE(re->MatchesAtStart(std::string(5000, 'a'), Regex::Run::Interpreted));
}

// Interpreted or translated, a test gives the same answer; only a match
// from the first byte counts.
TEST(Regex, InterpretedTestsMatchAsTranslatedOnes)
{
    const auto any = Regex::Anchor::Anywhere, start = Regex::Anchor::AtStart;
    // In the second row \S* cannot cross the blank, so the sentence end is not reached. The last
    // row has twelve groups for ten pairs: the match call returns 0, which still counts as a
    // match, and pair 0 is set.
    struct Case {
        const char* pattern;
        Regex::Anchor anchor;
        const char* text;
        bool atStart;
    } cases[] = {
        {"^(?:赵一一|赵一大)\\S*。$", start, "赵一大离开了。", true},
        {"^(?:赵一一|赵一大)\\S*。$", start, "赵一大 离开了。", false},
        {"离开", any, "赵一大离开了。", false},   // found, but not at the first byte
        {"(?=赵)赵一", any, "赵一来了", true},
        {"\\D{2}[0]\\D(.+)$", start, "ab0cdef", true},
        {"\\D{2}[0]\\D(.+)$", start, "ab1cdef", false},
        {"x*", any, "", true},                      // the empty match at the start
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", start, "abcdefghijkl", true}, // more groups than kept pairs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" / ") + c.text);
        for (Regex::Use use : {Regex::Use::Kept, Regex::Use::Once}) {
            RegexHandle re = Regex::Compile(c.pattern, c.anchor, use);
            ASSERT_TRUE(re);
            EXPECT_EQ(re->MatchesAtStart(c.text), c.atStart);
            // Only a Kept pattern can differ between the two runs; one compiled Once has no
            // translated code and is interpreted in both.
            EXPECT_EQ(re->MatchesAtStart(c.text, Regex::Run::Interpreted), c.atStart);
        }
    }
}

// Offsets are byte offsets into the GBK text; a group that took no part is -1.
struct CaptureCase {
    const char* name;
    const char* pattern;
    Regex::Anchor anchor;
    const char* text;
    int count;                  // as the search reports; -1 = no match
    // Start and end offsets laid flat, the whole match first and then the groups by number.
    // Offsets beyond the list are not checked.
    std::vector<int> pairs;     // the first pairs of the match, in order
};

std::vector<CaptureCase> CaptureCases()
{
    const auto any = Regex::Anchor::Anywhere, start = Regex::Anchor::AtStart;
    // In the first row 你的 fills bytes 0 to 3 and 气血： bytes 4 to 9, so hp runs from 10 to 13, the
    // '/' is byte 13 and maxhp runs from 14 to 18. An unset group before a set one is still
    // counted, as in "(a)|(b)" with count 3, but one at the end is not, as in "(a)(x)?" with count
    // 2. Eleven groups need twelve pairs, so that count is 0.
    return {
        {"seek groups on GBK text", "气血：(?<hp>-?\\d+)/(?<maxhp>-?\\d+)", any, "你的气血：-35/1200。", 3,
         {4, 18, 10, 13, 14, 18}},
        {"group after a double-byte run", "(张三)说：(.*)", any, "小张三说：你好", 3, {2, 14, 2, 6, 10, 14}},
        {"unset group inside the match", "(a)|(b)", any, "xb", 3, {1, 2, -1, -1, 1, 2}},
        {"unset group at the end", "(a)(x)?", any, "ab", 2, {0, 1, 0, 1, -1, -1}},
        {"more groups than room", "(1)(2)(3)(4)(5)(6)(7)(8)(9)(0)(x)", any, "1234567890x", 0, {0, 11, 0, 1}},
        {"anchored at the first byte", "你", start, "好你", -1, {}},
        {"anchored match", "你(.)", start, "你好", 2, {0, 3, 2, 3}},
        {"trail byte ']' stays inside its character", "[a竇]+", any, "x竇a", 1, {1, 4}},
        {"dot is one byte", "^..$", any, "你", 1, {0, 2}},
        {"dot never takes a line break", "a.b", any, "a\nb", -1, {}},
        {"case counts", "abc", any, "ABC", -1, {}},
        {"case folded on request", "(?i)ab(C)", any, "xAbc", 2, {1, 4, 3, 4}},
        {"folded class", "(?i)[a-c]+", any, "ABCd", 1, {0, 3}},
        {"folding leaves GBK lead bytes alone", "(?i)你(a)", any, "你A", 2, {0, 3, 2, 3}},
        {"escaped letter without a meaning is the letter", "\\i\\m", any, "xim", 1, {1, 3}},
        {"high bytes are no word characters", "\\w+", any, "你ab", 1, {2, 4}},
        {"end also before a final line feed", "b$", any, "ab\n", 1, {1, 2}},
    };
}

class Captures : public ::testing::TestWithParam<CaptureCase> {};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

TEST_P(Captures, PinnedOffsets)
{
    const CaptureCase& c = GetParam();
    // The expected offsets are fixed numbers, so this also catches a change that shifts both forms
    // alike, which comparing them with each other would not.
    for (Regex::Use use : {Regex::Use::Kept, Regex::Use::Once}) {
        SCOPED_TRACE(use == Regex::Use::Kept ? "kept" : "once");
        RegexHandle re = Regex::Compile(c.pattern, c.anchor, use);
        ASSERT_TRUE(re);
        Regex::Match m;
        const bool found = re->Search(c.text, m);
        EXPECT_EQ(found, c.count >= 0);
        // Without a match the offsets were never written and there is nothing to compare.
        if (!found)
            continue;
        EXPECT_EQ(m.count, c.count);
        for (std::size_t i = 0; i < c.pairs.size(); ++i)
            EXPECT_EQ(m.ovector[i], c.pairs[i]) << "offset " << i;
    }
}

// The translated and the interpreted pattern must give the same answer,
// pair for pair, on every case.
TEST_P(Captures, TranslatedAndInterpretedAgree)
{
    const CaptureCase& c = GetParam();
    RegexHandle kept = Regex::Compile(c.pattern, c.anchor, Regex::Use::Kept);
    RegexHandle once = Regex::Compile(c.pattern, c.anchor, Regex::Use::Once);
    ASSERT_TRUE(kept && once);
    // Where the library has no JIT both patterns are interpreted, and the comparison below still
    // holds.
    EXPECT_EQ(kept->UsesJit(), Regex::JitAvailable());
    EXPECT_FALSE(once->UsesJit());
    Regex::Match a, b;
    EXPECT_EQ(kept->Search(c.text, a), once->Search(c.text, b));
    EXPECT_EQ(a.count, b.count);
    if (a.count >= 0) {
        // The array has room for kPairs * 3 numbers, but a search fills only the first 20, a start
        // and an end for each pair.
        for (int i = 0; i < Regex::Match::kPairs * 2; ++i)
            EXPECT_EQ(a.ovector[i], b.ovector[i]) << "offset " << i;
    }
    EXPECT_EQ(kept->MatchesAtStart(c.text), once->MatchesAtStart(c.text));
}

INSTANTIATE_TEST_SUITE_P(Table, Captures, ::testing::ValuesIn(CaptureCases()));

TEST(Regex, ByteModeOnly)
{
    EXPECT_FALSE(Regex::Compile("(*UTF)你", Regex::Anchor::Anywhere));
    EXPECT_FALSE(Regex::Compile("(*UCP)\\w", Regex::Anchor::Anywhere));
    // The length is given because a plain literal would end at the zero byte. Compile turns such a
    // pattern away itself, before the library sees it.
    EXPECT_FALSE(Regex::Compile(std::string("a\0b", 3), Regex::Anchor::Anywhere));
}

// One kept pattern searched from several threads at once: each thread's
// offsets are its own.
TEST(Regex, ThreadsMatchTheSamePatternApart)
{
    RegexHandle re = Regex::Compile("获得(?<exp>\\d+)点", Regex::Anchor::Anywhere);
    ASSERT_TRUE(re);
    constexpr int kThreads = 4;
    // Each thread writes only its own element, so no lock is needed, and the counts are read after
    // all threads have been joined.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own line, so offsets from another thread would show: thread 3
            // puts six x before the text and must find the match at byte 6 with "103" in the
            // group.
            const std::string line = std::string(static_cast<std::size_t>(t) * 2, 'x') + "获得" +
                                     std::to_string(100 + t) + "点";
            for (int i = 0; i < 2000; ++i) {
                Regex::Match m;
                std::string exp;
                if (!re->Search(line, m) || m.ovector[0] != t * 2 || !re->NamedGroup(line, m, "exp", exp) ||
                    exp != std::to_string(100 + t))
                    ++wrong[static_cast<std::size_t>(t)];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

struct WildcardCase {
    const char* pattern;
    const char* line;
    bool fires;
};

TEST(CommandRecord, PreparedPatternsMatchLines)
{
    // A pattern has to fit from the first byte but need not reach the end: "你*了" fires on "你赢了！"
    // with the ！ left over. "r*" is a wildcard pattern, since only a capital 'R' marks a regular
    // expression. "R" alone has nothing left once its mark is gone, and such a record must not
    // fire.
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
        // Compiled is read only after this call, which makes it from Msg.
        r.Prepare("张三", "9", "", true);
        EXPECT_EQ(CompiledMatchAtStart(c.line, r.Compiled), c.fires) << c.pattern << " / " << c.line;
    }
}

} // namespace

}  // namespace pellor
