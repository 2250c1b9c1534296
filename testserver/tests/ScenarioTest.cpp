/*
 * Checks how scenario text becomes a list of steps, which message faulty text gives, and how line
 * patterns search GBK bytes. Scenario::Parse takes UTF-8 and ParseGbk takes text already in GBK,
 * but the step data comes out as GBK from both. A parse returns null on a fault and describes it
 * in the error string. The Chinese cases use characters whose second byte is an ASCII backslash or
 * pipe, where code that looks at single bytes goes wrong.
 */
#include "testserver/LinePattern.h"
#include "testserver/Scenario.h"

#include <gtest/gtest.h>

namespace testserver {

namespace {

// One faulty scenario. The name becomes part of the test's name, so it has to be unique in the
// list and made of letters, digits or underscores.
struct ErrorCase {
    const char* name;
    const char* text;
    const char* error;  // expected start of the message
};

class ScenarioErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScenarioErrors, NameTheLineAndTheFault)
{
    std::string error;
    EXPECT_EQ(Scenario::Parse(GetParam().text, &error), nullptr);
    // rfind with position 0 can match only at the very start, so this is a prefix test: the
    // message may go on after the expected text, but nothing may come before it.
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Parse, ScenarioErrors,
    ::testing::Values(
        ErrorCase{"UnknownCommand", "# x\nsned &C=19\n", "line 2: unknown command 'sned'"},
        ErrorCase{"SendWithoutText", "send\n", "line 1: send needs a text"},
        ErrorCase{"BadHex", "hex 41 4G\n", "line 1: bad hex byte '4G'"},
        ErrorCase{"HexWithoutBytes", "hex\n", "line 1: hex needs bytes"},
        ErrorCase{"FillArity", "fill 10\n", "line 1: fill needs a count and a hex byte"},
        ErrorCase{"PauseNotANumber", "pause soon\n", "line 1: bad number 'soon'"},
        ErrorCase{"TimeoutZero", "timeout 0\n", "line 1: number 0 out of range"},
        ErrorCase{"SplitZero", "split 0 &C=19\n", "line 1: number 0 out of range"},
        ErrorCase{"BadPattern", "expect (unclosed\n", "line 1: bad pattern '(unclosed'"},
        ErrorCase{"ExpectWithoutPattern", "expect\n", "line 1: expect needs a pattern"},
        ErrorCase{"CloseWithArgs", "close now\n", "line 1: close takes no arguments"},
        ErrorCase{"UnknownEscape", "send &M=a\\qb\n", "line 1: unknown escape '\\q'"},
        ErrorCase{"ShortHexEscape", "plain ab\\x4\n", "line 1: \\x needs two hex digits"},
        ErrorCase{"TrailingBackslash", "plain ab\\\n", "line 1: '\\' at the end of the line"},
        ErrorCase{"NotUtf8", "send ok\nsend \xff\xfe\n", "line 2: not UTF-8 text"},
        ErrorCase{"UnknownWorldRoom", "world nowhere\nroom here\n", "line 1: unknown room 'nowhere'"},
        ErrorCase{"UnknownExitRoom", "room a\n  exit north b\n", "line 2: unknown room 'b'"},
        ErrorCase{"ExitOutsideRoom", "login\n  exit north a\nroom a\n", "line 2: exit outside a room"},
        ErrorCase{"RoomTwice", "room a\nroom a\n", "line 2: room 'a' defined twice"},
        ErrorCase{"WhoTwice", "who\nwho\n", "line 2: who defined twice"},
        ErrorCase{"ExitTwice", "room a\n exit n a\n exit n a\n", "line 3: exit 'n' given twice"},
        ErrorCase{"StepAfterWorld", "world a\nsend &C=19\nroom a\n", "line 2: send after the world step"},
        ErrorCase{"StepInsideBlock", "room a\n  pause 10\n", "line 2: pause is not allowed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The twelve lines give ten steps: the comment and the timeout line add none. A timeout line
// changes the wait of the expect that follows it, so the expect before it keeps the default and
// the one after it gets 250.
TEST(Scenario, StepsCarryGbkDataEscapesAndTimeouts)
{
    std::string error;
    auto s = Scenario::ParseGbk("# greeting\n"
                             "expect ^login\n"
                             "timeout 250\n"
                             "  send &C=19&M=你好\n"
                             "expect look$\n"
                             "plain a\\tb\\\\c\\x41\n"
                             "hex 26 09\n"
                             "fill 3 7e\n"
                             "split 4 &C=19&M=x\n"
                             "scrambled &C=19\n"
                             "pause 20\n"
                             "close\n",
                             &error);
    // Has to stop the test on failure, since the lines below use the pointer.
    ASSERT_NE(s, nullptr) << error;
    using Op = Scenario::Op;
    const auto& st = s->Steps();
    ASSERT_EQ(st.size(), 10u);
    EXPECT_EQ(st[0].op, Op::Expect);
    EXPECT_EQ(st[0].timeout.count(), Scenario::kDefaultTimeoutMs);
    EXPECT_EQ(st[0].line, 2);
    EXPECT_EQ(st[1].op, Op::Send);
    EXPECT_EQ(st[1].data, "&C=19&M=你好");  // GBK at run time, like the literal
    EXPECT_EQ(st[2].timeout.count(), 250);
    // The scenario holds a\tb\\c\x41 as typed characters; the parser turns them into a TAB, one
    // backslash and the letter A (0x41).
    EXPECT_EQ(st[3].data, "a\tb\\cA");
    // Hex 26 is '&' and 09 is TAB; below, fill 3 7e gives 0x7E, a tilde, three times.
    EXPECT_EQ(st[4].data, std::string("&\t"));
    EXPECT_EQ(st[5].data, "~~~");
    EXPECT_EQ(st[6].op, Op::Split);
    EXPECT_EQ(st[6].number, 4);
    EXPECT_EQ(st[7].op, Op::Scrambled);
    EXPECT_EQ(st[8].number, 20);
    EXPECT_EQ(st[9].op, Op::Close);
}

TEST(Scenario, BackslashTrailByteIsNoEscape)
{
    // 誠 is D5 5C in GBK: its second byte is a backslash.
    auto s = Scenario::ParseGbk("send &M=誠n\n");
    ASSERT_NE(s, nullptr);
    // The n must survive as a letter. A parser that went byte by byte would take 5C 6E for an
    // escape and damage both characters.
    EXPECT_EQ(s->Steps()[0].data, "&M=\xD5\x5Cn");
}

TEST(Scenario, Utf8TextBecomesGbk)
{
    // UTF-8 of "&M=你好" with a byte-order mark in front, as an editor may save it.
    auto s = Scenario::Parse("\xEF\xBB\xBFsend &M=\xE4\xBD\xA0\xE5\xA5\xBD\n");
    ASSERT_NE(s, nullptr);
    // The byte-order mark has to be dropped before the command is read, or the first word would
    // not be "send".
    EXPECT_EQ(s->Steps()[0].data, "&M=你好");
    std::string error;
    // 0x81 opens a two-byte GBK character, but the line ends before a second byte comes. The good
    // first line shows that the fault is reported at its own line.
    EXPECT_EQ(Scenario::ParseGbk("send ok\nsend \x81\n", &error), nullptr);
    EXPECT_EQ(error, "line 2: not GBK text");
}

// Room blocks alone give a single EnterWorld step that names the first room in the text, here b.
// The exit from b to a also shows that an exit may name a room defined further down.
TEST(Scenario, BlocksOnlyStartTheWorldInTheFirstRoom)
{
    auto s = Scenario::Parse("room b\n send &C=10&R=2\n exit n a\nroom a\n exit s b\n");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Steps().size(), 1u);
    EXPECT_EQ(s->Steps()[0].op, Scenario::Op::EnterWorld);
    EXPECT_EQ(s->Steps()[0].data, "b");
}

struct PatternCase {
    const char* name;
    std::string pattern;
    std::string text;
    bool matches;
};

class Patterns : public ::testing::TestWithParam<PatternCase> {};

// Matches searches within the text, so a pattern covers the whole line only when it has both ^ and
// $.
TEST_P(Patterns, SearchGbkBytes)
{
    EXPECT_EQ(LinePattern(GetParam().pattern).Matches(GetParam().text), GetParam().matches);
}

// If the 7C in 亅 were read as an alternation, the pattern would be "81 or nothing", and nothing
// matches any text, so "812 look" would match. A stray 81 or FE pairs with no '(' or '.', as those
// lie below 0x40, where GBK second bytes begin. The literal "\x81" "b" is split because C++ would
// otherwise read the b as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Lines, Patterns,
    ::testing::Values(PatternCase{"Anchored", "^812 look$", "812 look", true},
                      PatternCase{"AnchorFails", "^look", "812 look", false},
                      PatternCase{"Search", "go (north|south)", "812 go north", true},
                      PatternCase{"Chinese", "说你好", "812 say 说你好呀", true},
                      // 亅 is 81 7C: its second byte must not split the pattern into alternatives.
                      PatternCase{"PipeTrailIsLiteral", "亅", "812 look", false},
                      PatternCase{"PipeTrailMatchesItself", "^a亅b$", "a亅b", true},
                      PatternCase{"BackslashTrail", "^誠$", "誠", true},
                      PatternCase{"BackslashTrailNoEscape", "誠n", "誠\n", false},
                      // A lead byte before '(' is a byte of its own: the group is a group.
                      PatternCase{"StrayLeadThenGroup", "^\x81(a|b)$", "\x81" "b", true},
                      PatternCase{"StrayLeadThenDot", "^\xFE.$", "\xFE" "x", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace testserver
