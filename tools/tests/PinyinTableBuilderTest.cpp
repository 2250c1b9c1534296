/*
 * Tests the reduction of accented pinyin to plain ASCII syllables and the generation of a C++
 * table from syllable rows. The generated source is checked by searching its text, not by
 * compiling it.
 */
#include "tools/PinyinTableBuilder.h"

#include <gtest/gtest.h>

namespace {

// Reading fields are UTF-8; plain literals here are compiled to GBK.
std::string Utf8(const char8_t* text)
{
    // Reading char8_t data through a char pointer is allowed, and the bytes stay as they are.
    return reinterpret_cast<const char*>(text);
}

TEST(PinyinTableBuilder, TonelessAsciiSyllables)
{
    struct Case {
        const char8_t* in;
        const char* out;
    } cases[] = {
        {u8"hǎo", "hao"}, {u8"lǘ", "lv"}, {u8"lüè", "lue"}, {u8"nüè", "nue"}, {u8"nǚ", "nv"},
        {u8"ḿ", "m"},     {u8"ňg", "ng"}, {u8"ê̄", "e"},    {u8"zhuàng", "zhuang"},
        {u8"Hao", ""}, // not a reading field's lower-case pinyin
        {u8"10019.020", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.in));
        EXPECT_EQ(PinyinTableBuilder::Toneless(Utf8(c.in)), c.out);
    }
}

TEST(PinyinTableBuilder, SourceListsTheRowsInOrder)
{
    const std::string source = PinyinTableBuilder::Source({{"a", -20319}, {"ai", -20317}});
    EXPECT_NE(source.find("{\"a\", -20319},\n    {\"ai\", -20317},"), std::string::npos);
    EXPECT_NE(source.find("kPinyinSyllables[kPinyinSyllableCount]"), std::string::npos);
}

TEST(PinyinTableBuilder, SourceDefinesTheTableInKestrinsNamespace)
{
    const std::string source = PinyinTableBuilder::Source({{"a", -20319}});
    const size_t open = source.find("namespace kestrin {");
    ASSERT_NE(open, std::string::npos);
    // Comparing positions shows that the table comes after the namespace opens; the next search
    // starts at the table, so the closing line must follow it.
    EXPECT_LT(open, source.find("kPinyinSyllables["));
    EXPECT_NE(source.find("}  // namespace kestrin", source.find("kPinyinSyllables[")), std::string::npos);
}

} // namespace
