/*
 * Checks a command menu with levels and two string helpers that work in place, all without a
 * session. The menu tests build a menu call by call and read back what it would show, including
 * the separate list of extras with its own read cursor. The helper tests run tables of cases on
 * buffers filled with Z beforehand, so that a stray write shows up as a changed byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kestrin/session/game/CommandMenu.h"
#include "kestrin/session/game/CommandText.h"

namespace kestrin {

TEST(SessionCommandMenu, CurrentEntriesShowsOnlyAFilledLevel)
{
    CommandMenu menu;
    EXPECT_EQ(menu.CurrentEntries(), nullptr);
    menu.SetTitle("t");
    EXPECT_EQ(menu.CurrentEntries(), nullptr);  // a title alone is not shown
    menu.Add("a", "cmd a", 1);
    const CommandMenu::Level* level = menu.CurrentEntries();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->title, "t");
    ASSERT_EQ(level->entries.size(), 1u);
    EXPECT_EQ(level->entries[0].label, "a");
    EXPECT_EQ(level->entries[0].command, "cmd a");
    EXPECT_EQ(level->entries[0].data, 1);

    menu.SetTag(7);
    menu.AddExtra("x", "y");
    // Clear has to reset the levels, the tag and the extras together. The null outputs below go
    // with an empty list, where there is nothing to hand back.
    menu.Clear();
    EXPECT_EQ(menu.CurrentEntries(), nullptr);
    EXPECT_EQ(menu.Tag(), 0);
    EXPECT_FALSE(menu.NextExtra(nullptr, nullptr));
}

TEST(SessionCommandMenu, ExtrasComeInOrderUntilClear)
{
    CommandMenu menu;
    menu.AddExtra("one", "c1");
    menu.AddExtra("two", "c2");
    std::string text, command;
    ASSERT_TRUE(menu.NextExtra(&text, &command));
    EXPECT_EQ(text, "one");
    EXPECT_EQ(command, "c1");
    ASSERT_TRUE(menu.NextExtra(&text, &command));
    EXPECT_EQ(text, "two");
    EXPECT_EQ(command, "c2");
    EXPECT_FALSE(menu.NextExtra(&text, &command));
    menu.AddExtra("three", "c3");  // the cursor stays where it was
    ASSERT_TRUE(menu.NextExtra(&text, &command));
    EXPECT_EQ(text, "three");
    // Clear also rewinds the cursor. If it stayed behind the three extras read so far, the new
    // first one would be skipped.
    menu.Clear();
    menu.AddExtra("again", "c");
    ASSERT_TRUE(menu.NextExtra(&text, &command));
    EXPECT_EQ(text, "again");
}

TEST(SessionCommandMenu, BackFromLevelZeroStaysAndLevelsOutsideRangeAreIgnored)
{
    CommandMenu menu;
    menu.Add("a", "b", 0);
    EXPECT_EQ(menu.Back(), nullptr);
    EXPECT_EQ(menu.LevelIndex(), 0);
    ASSERT_NE(menu.CurrentEntries(), nullptr);

    // A level out of range is dropped, not clamped to the current one, and adding to level 2 does
    // not move the menu there. The level on show therefore keeps its single entry.
    menu.AddToLevel(5, "x", "y", 0);
    menu.AddToLevel(-1, "x", "y", 0);
    menu.AddToLevel(2, "deep", "z", 0);
    EXPECT_EQ(menu.CurrentEntries()->entries.size(), 1u);
}

struct ReplaceCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    // Limit in bytes, terminator included: with 6, x123456 is cut to x1234.
    std::size_t capacity;
    const char* expected;
};

class SessionReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(SessionReplaceAll, Replaces)
{
    const ReplaceCase& c = GetParam();
    char buffer[64];
    std::memset(buffer, 'Z', sizeof buffer);
    std::strcpy(buffer, c.text);
    ReplaceAll(buffer, c.pattern, c.replacement, c.capacity);
    EXPECT_STREQ(buffer, c.expected);
    // With a capacity of 64 this byte lies inside the limit, so the check shows that the helper
    // does not pad the rest of the buffer.
    EXPECT_EQ(buffer[sizeof buffer - 1], 'Z');
}

// In aaa the scan goes on behind the first aa, which gives ba. An empty pattern leaves the text
// alone. With capacity 3 there is room for two bytes of text, which would split the double-byte
// character after the a, so the whole character goes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionReplaceAll,
    ::testing::Values(ReplaceCase{"give $1 gold", "$1", "10", 64, "give 10 gold"},
                      ReplaceCase{"aab", "ab", "X", 64, "aX"},
                      ReplaceCase{"$1 and $1", "$1", "77", 64, "77 and 77"},
                      ReplaceCase{"a-b-c", "-", "", 64, "abc"},
                      ReplaceCase{"abc", "", "X", 64, "abc"},
                      ReplaceCase{"x$2", "$2", "123456", 6, "x1234"},
                      // never half a double-byte character at the cut
                      ReplaceCase{"$1", "$1", "a\xC4\xE3", 3, "a"},
                      ReplaceCase{"aaa", "aa", "b", 64, "ba"}));

struct SplitCase {
    const char* text;
    // Size of the buffer for the rest in bytes, terminator included.
    std::size_t size;
    const char* word;
    const char* rest;
};

class SessionSplitFirstWord : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SessionSplitFirstWord, Splits)
{
    const SplitCase& c = GetParam();
    char text[64];
    std::strcpy(text, c.text);
    char rest[16];
    std::memset(rest, 'Z', sizeof rest);
    // Guards the test itself: a larger size would let the helper write past the 16 bytes of rest.
    ASSERT_LE(c.size, sizeof rest);
    SplitFirstWord(text, rest, c.size);
    EXPECT_STREQ(text, c.word);
    EXPECT_STREQ(rest, c.rest);
    for (std::size_t i = c.size; i < sizeof rest; ++i)
        EXPECT_EQ(rest[i], 'Z') << "written past the buffer at " << i;
}

// The split is at the first space, so 10 gold keeps its own. Size 5 leaves four bytes of text,
// hence abcd. Size 4 leaves three, and the third would be half of the second double-byte
// character, so one character remains.
INSTANTIATE_TEST_SUITE_P(Cases, SessionSplitFirstWord,
                         ::testing::Values(SplitCase{"cast fire", 16, "cast", "fire"},
                                           SplitCase{"look", 16, "look", ""},
                                           SplitCase{"look ", 16, "look", ""},
                                           SplitCase{"give 10 gold", 16, "give", "10 gold"},
                                           SplitCase{"say abcdefghij", 5, "say", "abcd"},
                                           SplitCase{"say \xC4\xE3\xBA\xC3", 4, "say", "\xC4\xE3"}));

}  // namespace kestrin
