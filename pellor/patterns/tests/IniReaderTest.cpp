/*
 * Checks the INI reader on small files written to a temporary folder: how lines become sections
 * and keys, how lookups use them up, and where long names and values are cut. A table covers
 * single lookups, each on a fresh file. The other tests make several calls on one reader, and
 * there the order matters, because a successful read changes what the next one finds.
 */
#include "pellor/patterns/IniReader.h"
#include "platform/profile/tests/TempFolder.h"

#include <gtest/gtest.h>

namespace pellor {
using namespace ::platform;

namespace {

class IniFile : public ::testing::Test {
protected:
    // The returned reference lasts only until the next Load, which destroys the reader behind it.
    IniReader& Load(const std::string& bytes)
    {
        TempFolder::Write(path_, bytes);
        reader_ = std::make_unique<IniReader>(path_);
        reader_->Parse();
        return *reader_;
    }
    // Must stay declared before path_, whose initialiser asks this folder for a file name.
    TempFolder tmp_;
    std::string path_ = tmp_.File("script.ini");
    std::unique_ptr<IniReader> reader_;
};

struct ValueCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* value;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class IniValue : public IniFile, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(IniValue, Read)
{
    const ValueCase& c = GetParam();
    EXPECT_EQ(Load(c.file).GetValue(c.section, c.key), c.value);
}

// Blanks are cut at the ends of a line but not around '=', so "Msg = x" holds the name "msg " and
// the value " x". GetValue gives an empty string both for a key that is not there and for one
// without a value. In the bracket row the second byte of 竇 equals ']', so a search by single bytes
// would end the name too early.
const ValueCase kValueCases[] = {
    {"blanks_around_header", "   [Setting]   \nk=v\n", "setting", "k", "v"},
    {"header_without_bracket", "[Setting\nk=v\n", "SETTING", "k", "v"},
    {"text_after_bracket", "[Set]x\nk=v\n", "set", "k", "v"},
    {"key_case", "[s]\nTrigerSetNum=3\n", "S", "TRIGERSETNUM", "3"},
    {"value_keeps_case", "[s]\nk=AbC\n", "s", "K", "AbC"},
    {"value_with_equals", "[s]\nMsg=a=b\n", "s", "msg", "a=b"},
    {"no_trim_around_equals", "[s]\nMsg = x\n", "s", "msg ", " x"},
    {"no_trim_name_not_found", "[s]\nMsg = x\n", "s", "msg", ""},
    {"no_equals_empty_value", "[s]\nlonely\n", "s", "lonely", ""},
    {"before_first_section", "k=early\n[s]\nk=v\n", "s", "k", "v"},
    {"comments_and_blanks", "[s]\n  # k=hash\n\t; k=semi\n\n   \nk=v\n", "s", "k", "v"},
    {"crlf", "[s]\r\nk=v\r\n", "s", "k", "v"},
    {"trailing_blanks_cut", "[s]\nk=v \t \r\n", "s", "k", "v"},
    {"gbk_names", "[触发]\n命令=杀\n", "触发", "命令", "杀"},
    {"trail_byte_bracket_in_name", "[禰竇]\nk=v\n", "禰竇", "k", "v"},
    {"trail_byte_letter_not_folded", "[礎]\nk=v\n", "碼", "k", ""},
    {"missing_section", "[s]\nk=v\n", "t", "k", ""},
    {"no_final_break", "[s]\nk=last", "s", "k", "last"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniValue, ::testing::ValuesIn(kValueCases));

TEST_F(IniFile, EachKeyIsReadOnce)
{
    IniReader& r = Load("[s]\nk=1\nk=2\nother=x\n");
    EXPECT_EQ(r.GetValue("s", "k"), "1");
    EXPECT_EQ(r.GetValue("s", "k"), "2");
    EXPECT_EQ(r.GetValue("s", "k"), "");
    // The section outlives the failed read because "other" is still in it; GetValue drops a
    // section only with its last key.
    EXPECT_NE(r.FindSection("s"), nullptr);
    EXPECT_EQ(r.GetValue("s", "other"), "x");
    EXPECT_EQ(r.FindSection("s"), nullptr); // its last key went
}

TEST_F(IniFile, RepeatedSectionIsSearchedOnlyWhileTheFirstHoldsKeys)
{
    IniReader& r = Load("[Setting]\na=1\n[Setting]\nb=2\na=3\n");
    // The first section still holds a, which hides the b of the second. Reading a=1 empties and
    // drops the first, and the same lookup then reaches b=2.
    EXPECT_EQ(r.GetValue("setting", "b"), "");
    EXPECT_EQ(r.GetValue("setting", "a"), "1");
    EXPECT_EQ(r.GetValue("setting", "b"), "2");
    EXPECT_EQ(r.GetValue("setting", "a"), "3");
    EXPECT_TRUE(r.Sections().empty());
}

TEST_F(IniFile, SectionWalkAndRemoval)
{
    IniReader& r = Load("[Share_1]\nMsg=x\nCmd=a;b\n[Share_2]\nMsg=y\n");
    IniSection* s = r.FindSection("share_1");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Keys.size(), 2u);
    EXPECT_EQ(s->Keys.front().Name, "msg");
    EXPECT_EQ(s->Keys.back().Value, "a;b");
    EXPECT_EQ(r.GetKeyInSection(s, "CMD"), "a;b");
    EXPECT_EQ(r.GetKeyInSection(s, "msg"), "x");
    EXPECT_EQ(r.GetKeyInSection(s, "msg"), "");
    EXPECT_EQ(r.FindSection("share_1"), s); // stays, even empty
    // s points into the reader's list, so it must not be used after this call.
    r.RemoveSection(s);
    EXPECT_EQ(r.FindSection("share_1"), nullptr);
    EXPECT_EQ(r.GetValue("share_2", "msg"), "y");
}

TEST_F(IniFile, NameLimits)
{
    std::string name127(127, 'n'), name128(128, 'n');
    IniReader& r = Load("[" + name127 + "]\nk=a\n[" + name128 + "]\nk=b\n");
    EXPECT_EQ(r.GetValue(name127, "k"), "a");
    // A looked-up name is cut to 127 bytes, which would be name127, but that section went with its
    // only key just above; asked before that read, this lookup would find it.
    EXPECT_EQ(r.FindSection(name128), nullptr);
    EXPECT_EQ(r.Sections().size(), 1u);
}

TEST_F(IniFile, LongLinesStayWholeAndAreCutWhereKept)
{
    std::string longValue(2000, 'v');
    IniReader& r = Load("[s]\nk=" + longValue + "\nnext=1\n" + std::string(900, ' ') + "pad=2\n");
    EXPECT_EQ(r.GetValue("s", "k"), std::string(IniReader::kFieldBytes, 'v'));
    EXPECT_EQ(r.GetValue("s", "next"), "1"); // no tail of the long line became a key
    EXPECT_EQ(r.GetValue("s", "pad"), "2");
    const IniSection* s = r.FindSection("s");
    EXPECT_EQ(s, nullptr);

    // Replaces the reader, so r must not be used from here on. The value is "ab" and 300 two-byte
    // characters: 511 bytes would end on a lead byte, so 2 + 254 * 2 = 510 are kept.
    IniReader& g = Load("[s]\nk=ab" + std::string(600, '\xD6') + "\n");
    std::string kept = g.GetValue("s", "k");
    EXPECT_EQ(kept.size(), IniReader::kFieldBytes - 1); // never half a character
}

TEST_F(IniFile, MissingFileReadsAsEmpty)
{
    IniReader r(tmp_.File("none.ini"));
    r.Parse();
    EXPECT_TRUE(r.Sections().empty());
    EXPECT_EQ(r.GetValue("s", "k"), "");
    // 600 bytes is more than kFieldBytes, and such a path counts as no file instead of being cut
    // to a shorter one.
    IniReader tooLong(std::string(600, 'p'));
    tooLong.Parse();
    EXPECT_TRUE(tooLong.Sections().empty());
}

} // namespace

}  // namespace pellor
