// Asset names in pinyin, the syllable table, and the text helpers of the scene.
#include "kestrin/scene/GbkToPinyin.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/PinyinSyllables.h"
#include "kestrin/scene/SceneText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace kestrin {

namespace {

std::string SyllableFor(int32_t v)
{
    for (int row = kPinyinSyllableCount - 1; row >= 0; --row)
        if (kPinyinSyllables[row].start <= v)
            return kPinyinSyllables[row].syllable;
    return {};
}

TEST(PinyinTable, HoldsEveryRowTheConversionRelies)
{
    struct Row {
        const char* syllable;
        int32_t start;
    };
    const Row first[] = {{"a", -20319}, {"ai", -20317}, {"an", -20304}, {"ang", -20295},
                         {"ao", -20292}, {"ba", -20283}, {"bai", -20265}, {"ban", -20257}};
    const Row last[] = {{"zi", -10296}, {"zong", -10281}, {"zou", -10274}, {"zu", -10270},
                        {"zuan", -10262}, {"zui", -10260}, {"zun", -10256}, {"zuo", -10254}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(kPinyinSyllables[i].syllable, first[i].syllable);
        EXPECT_EQ(kPinyinSyllables[i].start, first[i].start);
        EXPECT_STREQ(kPinyinSyllables[kPinyinSyllableCount - 8 + i].syllable, last[i].syllable);
        EXPECT_EQ(kPinyinSyllables[kPinyinSyllableCount - 8 + i].start, last[i].start);
    }
    std::set<std::string> seen;
    for (int i = 0; i < kPinyinSyllableCount; ++i) {
        if (i > 0) {
            EXPECT_GT(kPinyinSyllables[i].start, kPinyinSyllables[i - 1].start) << i;
        }
        EXPECT_TRUE(seen.insert(kPinyinSyllables[i].syllable).second) << kPinyinSyllables[i].syllable;
    }
    for (const char* s : {"lue", "nue", "me", "o", "yo", "lv", "nv"})
        EXPECT_EQ(seen.count(s), 1u) << s;
}

TEST(GbkToPinyin, ConvertsNamesAsTheDataNamesItsFiles)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"扬州客店", "yangzhoukedian"},
        {"hut---1.tga", "hut---1.tga"},
        {"客栈、茶亭", "kezhanchating"},    // 、 and full-width symbols are dropped
        {"ＡＢ１", ""},
        {"\xD8\xA0\xF7\xFE", "zuozuo"},      // first byte 0xD8 and above
        {"驴掠虐", "lvluenue"},
        {"\xFF\x41z", "\xFF" "Az"},          // 0xFF before an ASCII byte is copied alone
        {std::string("a\0b", 3), "a"},        // the name ends at its terminator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(GbkToPinyin(c.in), c.out);
    }
    EXPECT_EQ(ConvertAssetName("石阶---1.tga"), "shijie1.png");
    EXPECT_EQ(ConvertAssetName("客栈---9.tga"), "kezhan9.png");
}

TEST(GbkToPinyin, ALeadByteAtTheEndPairsWithTheTerminatorAndStops)
{
    // The byte after the text is 0xA1: a conversion reading it would give "a".
    const std::string buffer = "x\xB0\xA1";
    const std::string out = GbkToPinyin(std::string_view(buffer).substr(0, 2));
    EXPECT_EQ(out, "x" + SyllableFor(256 * (0xB0 - 255)));
    EXPECT_NE(out, "xa");
}

TEST(SceneText, ByteAndCharacterSearches)
{
    // 港 is B8 DB; here those bytes straddle two other characters.
    const std::string straddle = "\xC4\xB8\xDB\xC0";
    EXPECT_TRUE(ContainsBytes(straddle, "港", 2));
    EXPECT_FALSE(ContainsGbkChar(straddle, "港"));
    EXPECT_TRUE(ContainsGbkChar("泉州港口", "港"));
    EXPECT_FALSE(ContainsBytes("", "港", 2));
    EXPECT_FALSE(ContainsBytes("abc", "a", 0));
    EXPECT_EQ(LowerAscii("NE\xC4Z"), "ne\xC4Z"); // a trail byte keeps its case
}

// A lead byte before a byte that cannot end a character (a digit, a
// punctuation or control byte) is a byte of its own.
TEST(SceneText, FindWholeAfterAStrayLeadByte)
{
    const std::tuple<std::string, std::string, std::size_t> cases[] = {
        {"北门ne", "ne", 4},
        {"\x81" "1号", "1号", 1},
        {"\xFE" "\x01" ",a", ",a", 2},
        {"\x81" "ne", "ne", std::string_view::npos}, // 0x81 'n' is one character
        {"a\x81", "\x81", 1},
    };
    for (const auto& [text, word, at] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FindWhole(text, word), at);
    }
}

TEST(SceneText, TruncateKeepsWholeCharacters)
{
    struct Case {
        std::string in;
        int n;
        std::string out;
    } cases[] = {{"客栈abc", 3, "客"}, {"客栈abc", 4, "客栈"}, {"abc", 0, ""}, {"abc", 5, "abc"},
                 {"ab客", 3, "ab"},   {"a\x81", 1, "a"},
                 {"\x81" "1ab", 1, "\x81"}, {"\xFF" "ab", 1, "\xFF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in + " " + std::to_string(c.n));
        std::string text = c.in;
        TruncateGbk(text, c.n);
        EXPECT_EQ(text, c.out);
    }
}

TEST(FallbackMapName, KeywordsOfTheIdThenTheName)
{
    struct Case {
        const char* id;
        const char* name;
        const char* folder;
    } cases[] = {
        {"沙丘", "", "无人岛"},              // 沙 without 漠
        {"大沙漠", "", "黄河沙漠1"},
        {"东海", "客店", "佛山大海"},        // the id decides before the name
        {"room7", "悦来客店", "扬州客店"},
        {"", "", "无人岛"},
        {"x", "古寺", "华山村"},
        {"港口", "", "泉州海港"},
        {"城门", "", "杭州青石大道1"},
        {"雪山", "", "扬州山路1"},
        {"草原", "", "扬州草地1"},
        {"\xC4\xB8\xDB\xC0", "", "无人岛"},  // bytes of 港 across two characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.name);
        EXPECT_EQ(Map::FallbackMapName(c.id, c.name), c.folder);
    }
}

TEST(PickTitlePlate, TopRightBottomLeft)
{
    struct Case {
        int x, y, width, plate;
    } cases[] = {{500, 71, 1024, 0}, {89, 200, 1024, 3}, {935, 200, 1024, 1}, {934, 200, 1024, 2},
                 {300, 200, 40, 1},  {200, 200, 384, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(Map::PickTitlePlate(c.x, c.y, c.width), c.plate);
    }
}

} // namespace

}  // namespace kestrin
