#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

namespace platform {

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(TextCodec, LiteralsAreGbkAtRunTime)
{
    // The build's execution charset makes this literal GBK: 中 is D6 D0.
    EXPECT_EQ(std::string("中"), std::string("\xD6\xD0"));
}

TEST(TextCodec, RoundTripsGbkThroughUtf8AndUtf16)
{
    const std::string gbk = "【系统】正在进入江湖，请稍候…$COM abc";
    const std::string utf8 = TextCodec::GbkToUtf8(gbk);
    EXPECT_EQ(utf8, U8(u8"【系统】正在进入江湖，请稍候…$COM abc"));
    EXPECT_EQ(TextCodec::Utf8ToGbk(utf8), gbk);
    EXPECT_EQ(TextCodec::GbkToUtf16(gbk), std::u16string(u"【系统】正在进入江湖，请稍候…$COM abc"));
    EXPECT_EQ(TextCodec::Utf16ToGbk(u"【系统】正在进入江湖，请稍候…$COM abc"), gbk);
}

TEST(TextCodec, InvalidBytesAreReplacedWithoutTruncating)
{
    // 0xFF is never valid GBK; 0x81 at the end is a lone lead byte.
    EXPECT_EQ(TextCodec::GbkToUtf8("a\xFF" "b" "中\x81"), U8(u8"a\uFFFDb中\uFFFD"));
    EXPECT_EQ(TextCodec::GbkToUtf16("x\xFFy"), std::u16string(u"x\uFFFDy"));
    // U+1F600 has no GBK form; both halves of the pair become '?'.
    EXPECT_EQ(TextCodec::Utf8ToGbk(U8(u8"a\U0001F600b")), "a?b");
    // Broken UTF-8 (lone continuation byte).
    EXPECT_EQ(TextCodec::Utf8ToGbk("a\x80z"), "a?z");
}

TEST(TextCodec, LongTextConvertsWhole)
{
    std::string gbk;
    for (int i = 0; i < 5000; ++i)
        gbk += "江湖";
    EXPECT_EQ(TextCodec::Utf8ToGbk(TextCodec::GbkToUtf8(gbk)), gbk);
}

struct CutCase {
    const char* text;
    std::size_t max;
    std::size_t expect;
};

class TextCodecCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextCodecCut, NeverLeavesHalfACharacter)
{
    const CutCase& c = GetParam();
    std::string t = c.text;
    EXPECT_EQ(TextCodec::CutLength(t.data(), t.size(), c.max), c.expect);
    EXPECT_EQ(TextCodec::Cut(t, c.max), t.substr(0, c.expect));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextCodecCut, ::testing::Values(
    CutCase{"abcdef", 10, 6},
    CutCase{"abcdef", 3, 3},
    CutCase{"a中b", 2, 1},       // cut would fall inside 中
    CutCase{"a中b", 3, 3},
    CutCase{"中文", 3, 2},
    CutCase{"中文", 0, 0},
    CutCase{"\x81", 0, 0},
    CutCase{"ab\x81", 2, 2},
    // A trail byte in the lead range must not shift the pairing.
    CutCase{"\x81\x81\x81\x81x", 3, 2},
    // A lead byte before a byte no character ends with is a byte of its own.
    CutCase{"\xF4:6", 1, 1},
    CutCase{"a\x81\x7F", 2, 2}));

TEST(TextCodec, Utf8CutEndsBeforeACharacter)
{
    const std::string han = "\xE6\xB1\x9F";  // one three-byte character
    const struct {
        std::string text;
        std::size_t max, expect;
    } cases[] = {{"abc", 5, 3}, {"abc", 2, 2}, {"a" + han, 3, 1}, {"a" + han, 4, 4},
                 {han + han, 5, 3}, {han, 0, 0}, {"\x80\x80\x80", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.max));
        EXPECT_EQ(TextCodec::Utf8CutLength(c.text, c.max), c.expect);
    }
}

TEST(TextCodec, CopyFieldKeepsSizeMinusOneBytes)
{
    char buf[4];
    TextCodec::CopyField(buf, sizeof buf, "abcdef");
    EXPECT_STREQ(buf, "abc");
    TextCodec::CopyField(buf, sizeof buf, "a中文");
    EXPECT_STREQ(buf, "a中");
    TextCodec::CopyField(buf, sizeof buf, "ab中");
    EXPECT_STREQ(buf, "ab");
}

TEST(TextCodec, FindAsciiStepsOverDoubleByteCharacters)
{
    // 81 7C is a double-byte character whose trail byte is '|'.
    const std::string t = "\x81\x7C|x";
    EXPECT_EQ(TextCodec::FindAscii(t, '|'), 2u);
    const std::string u = "\x81[" "[";
    EXPECT_EQ(TextCodec::FindAscii(u, '['), 2u);
    EXPECT_EQ(TextCodec::FindAscii("abc", 'z'), std::string_view::npos);
    EXPECT_EQ(TextCodec::FindAscii("a{b{", '{', 2), 3u);
}

TEST(TextCodec, FindAsciiAfterAStrayLeadByte)
{
    // No GBK character ends with a byte below 0x40, 0x7F or 0xFF: the lead
    // byte before one stands alone and the byte after it is found.
    struct Case {
        const char* text;
        char c;
        std::size_t expect;
    };
    const Case cases[] = {
        {"\xF4::6:6:6", ':', 1},
        {"ab\x81,x", ',', 3},
        {"\x81\x7F\x7F", '\x7F', 1},
        {"\xFE\x30", '0', 1},
        {"\x81\x40:", ':', 2},  // 81 40 is a character: its trail is never a delimiter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextCodec::FindAscii(c.text, c.c), c.expect);
    }
    EXPECT_EQ(TextCodec::CharLength("\xF4:", 0), 1u);
    EXPECT_EQ(TextCodec::CharLength("\xF4\xA1", 0), 2u);
    EXPECT_EQ(TextCodec::CharLength("\xF4", 0), 1u);
}

} // namespace

}  // namespace platform
