#include "pellor/automation/expression/GbkScan.h"

#include <gtest/gtest.h>

#include <string>

namespace pellor {

namespace {

constexpr std::size_t npos = GbkScan::npos;

// A lead byte before a byte that cannot end a character (a digit,
// punctuation, a control byte) is a byte of its own: what follows it is
// found. A real trail byte equal to the byte sought is still stepped over.
TEST(GbkScan, FindsAsciiAfterAStrayLeadByte)
{
    struct Case {
        const char* text;
        const char* word;
        std::size_t from;
        std::size_t at;
    };
    const Case cases[] = {
        {"\x81" ",a", ",", 0, 1},
        {"\xF4" "2号", "2号", 0, 1},
        {"\xFE" ":x:", ":", 0, 1},
        {"\xFE" ":x:", ":", 2, 3},
        {"\x81" "\x01" ".", ".", 0, 2},
        {"\x81" "@x", "@", 0, npos}, // 0x81 0x40 is one character
        {"乗\\n", "\\", 0, 2},        // the trail byte of "乗" is '\'
        {"ab", "b", 0, 1},
        {"\x81", "", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GbkScan::Find(c.text, c.word, c.from), c.at);
    }
}

TEST(GbkScan, FindsTheLastAsciiAfterAStrayLeadByte)
{
    struct Case {
        const char* text;
        char c;
        std::size_t end;
        std::size_t at;
    };
    const Case cases[] = {
        {"a:\x81:", ':', npos, 3},
        {"a.\xFE.b", '.', npos, 3},
        {"a.\xFE.b", '.', 3, 1},
        {"a:\x81@", ':', npos, 1},
        {"x\xB1\x5B[", '[', npos, 3}, // 0xB1 0x5B is one character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GbkScan::FindLast(c.text, c.c, c.end), c.at);
    }
    EXPECT_EQ(GbkScan::FindLastWord("ab\x81" "12\x81" "12", "12"), 6u);
}

TEST(GbkScan, CommaAfterAStrayLeadByteSplits)
{
    const std::pair<const char*, std::size_t> cases[] = {
        {"\x81" ",b", 1},
        {"a\xFE" ",b,c", 2},
        {"[\x81,]\x81,x", 5},
        {"\xB1" "[,]", 2}, // 0xB1 '[' is a character: no bracket opens
        {"[a,b]", npos},
    };
    for (const auto& [text, at] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(GbkScan::FirstCommaOutsideBrackets(text), at);
    }
}

TEST(GbkScan, EqualsNoCaseFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(GbkScan::EqualsNoCase("\x81" "1Ab", "\x81" "1aB"));
    EXPECT_TRUE(GbkScan::EqualsNoCase("剑A", "剑a"));
    EXPECT_FALSE(GbkScan::EqualsNoCase("\x81" "A", "\x81" "a")); // one character, compared as it is
    EXPECT_FALSE(GbkScan::EqualsNoCase("ab", "abc"));
}

} // namespace

}  // namespace pellor
