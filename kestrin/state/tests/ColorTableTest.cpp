/*
 * Covers color lookup in its two states: the built-in palette, which ignores case and has no
 * background, and a loaded text, which replaces that palette, matches case exactly and gives
 * background 0 unless GND sets one. Colors are packed with red in the low byte, then green, then
 * blue.
 */
#include "kestrin/state/ColorTable.h"

#include <gtest/gtest.h>

namespace kestrin {

namespace {

TEST(ColorTableTest, BuiltInPaletteWithoutAFile)
{
    ColorTable t;
    EXPECT_EQ(t.Lookup("HIY"), 160u + 256u * 160u);
    EXPECT_EQ(t.Lookup("hir"), 220u);
    EXPECT_EQ(t.Lookup("COM"), 160u * 256u);
    EXPECT_FALSE(t.Lookup("XYZ"));
    EXPECT_FALSE(t.Background());
}

TEST(ColorTableTest, FileEntriesReplaceThePalette)
{
    struct Case {
        const char* name;
        const char* text;
        const char* code;
        std::optional<uint32_t> want;
        std::optional<uint32_t> background;
    };
    // One byte over the 39 allowed. The HIG entry behind it shows that parsing resumes in step
    // after the name and its three numbers.
    const std::string longName(40, 'L');
    const std::string withLong = longName + " 1 2 3\nHIG 0 1 0\n";
    const Case cases[] = {
        {"one entry: others are literal", "HIY 255 255 0\n", "HIR", std::nullopt, 0u},
        {"one entry found exactly", "HIY 255 255 0\n", "HIY", 0x00FFFFu, 0u},
        {"case counts with a file", "HIY 255 255 0\n", "hiy", std::nullopt, 0u},
        {"background from GND", "GND 1 2 3\tCOM 9 9 9", "COM", 0x090909u, 0x030201u},
        {"later entry wins", "RED 1 0 0 RED 2 0 0", "RED", 2u, 0u},
        {"low eight bits of each number", "RED 257 -1 12x", "RED", 1u + 0xFF00u + 0x0C0000u, 0u},
        {"a name over 39 bytes is passed over", withLong.c_str(), "HIG", 0x000100u, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColorTable t;
        t.LoadText(c.text);
        EXPECT_EQ(t.Lookup(c.code), c.want);
        EXPECT_EQ(t.Background(), c.background);
    }
    ColorTable t;
    t.LoadText(withLong);
    EXPECT_FALSE(t.Lookup(longName));
    // The long name must be dropped, not stored under its first 39 bytes.
    EXPECT_FALSE(t.Lookup(longName.substr(0, 39)));
}

} // namespace

}  // namespace kestrin
