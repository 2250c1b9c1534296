/*
 * Tests reading, integer parsing, cutting and rewriting of profile files on real files in a
 * temporary folder. Tables drive most cases: a row gives the file's bytes and what must come out,
 * and a write row compares the whole file afterwards, so an unwanted change elsewhere in it shows
 * up. The remaining tests cover refused writes, file mode, symbolic links and a missing folder.
 * Text literals are compared byte by byte, so the source's own encoding matters for the rows with
 * Chinese text.
 */
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/tests/TempFolder.h"

#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

class ProfileFile : public ::testing::Test {
protected:
    void Write(const std::string& bytes) { TempFolder::Write(path_, bytes); }
    std::string Read() const { return TempFolder::Read(path_); }
    std::string Get(const char* key, const char* def = "<none>", std::size_t size = 260)
    {
        // The section is fixed to "Login"; a row that needs another spelling has it in the file
        // text.
        return PrivateProfile::GetString("Login", key, def, size, path_);
    }
    TempFolder tmp_;
    // Members are initialised in the order of declaration, so tmp_ has to stand before the paths
    // taken from it.
    std::string dir_ = tmp_.Path(), path_ = tmp_.File("login.ini");
};

struct ReadCase {
    // Becomes part of the test's name, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char* name;
    // Null means that no file is written at all, unlike an empty text.
    const char* file;
    const char* key;
    const char* expected;
};

// GoogleTest finds this by overload and prints the row's name in place of its raw contents.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProfileRead : public ProfileFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileRead, Value)
{
    if (GetParam().file)
        Write(GetParam().file);
    EXPECT_EQ(Get(GetParam().key), GetParam().expected);
}

const ReadCase kReadCases[] = {
    {"plain", "[Login]\nServer=a.b\n", "Server", "a.b"},
    {"crlf", "[Login]\r\nServer=a.b\r\nPort=1\r\n", "Server", "a.b"},
    {"trimmed", "[Login]\n  Server  =  a b \t\n", "Server", "a b"},
    {"section_trimmed_and_case", "  [ login ]\nSERVER=x\n", "server", "x"},
    {"double_quotes", "[Login]\nID=\" spaced \"\n", "ID", " spaced "},
    {"single_quotes", "[Login]\nID='q'\n", "ID", "q"},
    {"unmatched_quotes", "[Login]\nID=\"q'\n", "ID", "\"q'"},
    {"lone_quote", "[Login]\nID=\"\n", "ID", "\""},
    {"empty_value_is_not_missing", "[Login]\nID=\n", "ID", ""},
    {"missing_key", "[Login]\nServer=x\n", "ID", "<none>"},
    {"other_section", "[Other]\nID=x\n[Login]\nServer=y\n", "ID", "<none>"},
    {"first_of_repeated_key", "[Login]\nID=one\nID=two\n", "ID", "one"},
    {"comment_line", "[Login]\n;ID=c\nID=d\n", "ID", "d"},
    {"gbk_key_and_value", "[Login]\n脚本=战斗.ini\n", "脚本", "战斗.ini"},
    {"gbk_trail_bracket_in_section", "[禰竇]\nk=v\n[Login]\nk=w\n", "k", "w"},
    {"value_with_equals", "[Login]\nID=a=b\n", "ID", "a=b"},
    {"no_final_newline", "[Login]\nID=last", "ID", "last"},
    {"missing_file_gives_default", nullptr, "ID", "<none>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFile, ValueIsCutToBufferWithoutSplittingCharacters)
{
    // One value is longer than the buffer, and the other has two-byte characters after a single
    // byte, so that a cut can fall inside one.
    Write("[Login]\nID=" + std::string(300, 'x') + "\nS=a" + std::string("中文") + "\n");
    // A size of 260 leaves 259 bytes beside the terminator.
    EXPECT_EQ(Get("ID").size(), 259u);
    EXPECT_EQ(Get("S", "", 4), "a中");
    // Four bytes would fit, but the fourth is the first half of the second character, so the
    // result stays at three as with size 4.
    EXPECT_EQ(Get("S", "", 5), "a中");
    EXPECT_EQ(Get("Missing", "default", 4), "def");
}

TEST_F(ProfileFile, GetIntReadsLeadingDigits)
{
    // C is present but has no digits and reads as 0, while G is absent and gives the default 42. E
    // exceeds 32 bits and stops at INT32_MAX.
    Write("[Login]\nA=5000\nB=12ab\nC=abc\nD=-5\nE=99999999999\nF=+7\n");
    struct {
        const char* key;
        int32_t expected;
    } cases[] = {{"A", 5000}, {"B", 12}, {"C", 0}, {"D", 0}, {"E", INT32_MAX}, {"F", 7}, {"G", 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PrivateProfile::GetInt("login", c.key, 42, path_), c.expected) << c.key;
    }
}

TEST(PrivateProfileHold, ValuesThatReadBackUnchanged)
{
    EXPECT_TRUE(PrivateProfile::CanHold("abc"));
    EXPECT_TRUE(PrivateProfile::CanHold("\x80\x7F\x81\xFE"));
    // One quote at the start has no partner at the end, so nothing would be removed on reading.
    EXPECT_TRUE(PrivateProfile::CanHold("\"a"));
    for (const char* bad : {" a", "a\t", "a\nb", "a\rb", "\"q\"", "'q'"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        EXPECT_FALSE(PrivateProfile::CanHold(bad)) << bad;
    }
    // The view carries its length, since a plain literal would end at the zero byte and test just
    // "a".
    EXPECT_FALSE(PrivateProfile::CanHold(std::string_view("a\0b", 3)));
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    // The complete expected file, line breaks included.
    const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileWrite : public ProfileFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWrite, Result)
{
    const WriteCase& c = GetParam();
    if (c.before)
        Write(c.before);
    // Stops the test on failure, as the comparisons below mean nothing without a written file.
    ASSERT_TRUE(PrivateProfile::WriteString(c.section, c.key, c.value, path_));
    EXPECT_EQ(Read(), c.after);
    // Reads back under the same names, which ties the writer's format to what the reader accepts.
    EXPECT_EQ(PrivateProfile::GetString(c.section, c.key, "<none>", 260, path_), c.value);
}

// In replace_keeps_rest the key's line takes the new spelling and loses its blanks. In
// add_after_last_key the entry goes before the empty line. In last_line_ends_in_cr the file's
// style is "\n", and that byte joins the CR already there to form one CRLF. The tab in
// binary_value stays because it is not at an end.
const WriteCase kWriteCases[] = {
    {"new_file", nullptr, "Login", "PassWord", "x", "[Login]\r\nPassWord=x\r\n"},
    {"replace_keeps_rest", "; top\n[Login]\nServer=s\npassword = old \nID=i\n", "Login", "PassWord", "new",
     "; top\n[Login]\nServer=s\nPassWord=new\nID=i\n"},
    {"add_after_last_key", "[Login]\r\nServer=s\r\n\r\n[Other]\r\nk=v\r\n", "Login", "ID", "i",
     "[Login]\r\nServer=s\r\nID=i\r\n\r\n[Other]\r\nk=v\r\n"},
    {"add_section", "[Other]\nk=v", "Login", "ID", "i", "[Other]\nk=v\n[Login]\nID=i\n"},
    {"section_without_break", "[Login]", "Login", "ID", "i", "[Login]\r\nID=i\r\n"},
    {"last_line_ends_in_cr", "[Login]\nk=v\r", "Login", "ID", "i", "[Login]\nk=v\r\nID=i\n"},
    {"gbk_bytes_kept", "[Login]\n脚本=旧\n代理=禱\n", "Login", "脚本", "新", "[Login]\n脚本=新\n代理=禱\n"},
    {"binary_value", "[Login]\n", "Login", "PassWord", "\x80\x7F\xC1\x09\xFF", "[Login]\nPassWord=\x80\x7F\xC1\x09\xFF\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFile, WriteRefusesWhatBreaksLines)
{
    Write("[Login]\nID=i\n");
    EXPECT_FALSE(PrivateProfile::WriteString("Login", "PassWord", "a\nID=evil", path_));
    EXPECT_FALSE(PrivateProfile::WriteString("Login", "Pass\rWord", "a", path_));
    EXPECT_FALSE(PrivateProfile::WriteString("Lo]gin", "PassWord", "a", path_));
    EXPECT_FALSE(PrivateProfile::WriteString("Login", "a=b", "a", path_));
    EXPECT_FALSE(PrivateProfile::WriteString("Login", "", "a", path_));
    // A refused write leaves the file as it was.
    EXPECT_EQ(Read(), "[Login]\nID=i\n");
}

TEST_F(ProfileFile, WriteRefusesSectionEndingInHalfACharacter)
{
    // "\xBC]" reads as one double-byte character, so the header would never close.
    Write("[Login]\nID=i\n");
    EXPECT_FALSE(PrivateProfile::WriteString("\xB5\xC7\xBC", "Server", "1", path_));
    EXPECT_EQ(Read(), "[Login]\nID=i\n");
    // Here the last two bytes form one whole character, so the ']' after them stands alone and the
    // name is accepted.
    ASSERT_TRUE(PrivateProfile::WriteString("\xB5\xC7\xC2\xBC", "Server", "1", path_));
    EXPECT_EQ(PrivateProfile::GetString("\xB5\xC7\xC2\xBC", "Server", "", 16, path_), "1");
}

TEST_F(ProfileFile, WrittenFileIsPrivateAndLinksAreFollowed)
{
    Write("[Login]\nID=i\n");
    // Starts with wider rights, so that the 0600 found below must come from the write.
    chmod(path_.c_str(), 0644);
    std::string link = dir_ + "/link.ini";
    ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
    ASSERT_TRUE(PrivateProfile::WriteString("Login", "PassWord", "p", link));
    struct stat st {};
    // lstat looks at the link itself and would show if the rename had replaced it with a plain
    // file; the stat below looks at the file.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(), "[Login]\nID=i\nPassWord=p\n");
}

TEST_F(ProfileFile, WriteFailsInMissingFolder)
{
    // Reading treats the absent path as a missing file, so the failure comes later, when the
    // temporary file cannot be created in that folder.
    EXPECT_FALSE(PrivateProfile::WriteString("Login", "ID", "i", dir_ + "/no/such.ini"));
}

} // namespace

}  // namespace platform
