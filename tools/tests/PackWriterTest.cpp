/*
 * Tests the archive writer and the code that collects its members from disk. One test fixes the
 * layout byte by byte; the others read the built archive back through a reference reader and look
 * at names, flags, lengths and contents. The fixture tests add the step before that: files in a
 * temporary tree become named items, which are then added to a writer.
 */
#include "tools/PackSource.h"
#include "tools/PackWriter.h"
#include "tools/tests/ReferencePackReader.h"
#include "tools/tests/TempTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Packing = PackWriter::Packing;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Stores the value low byte first, so 2100 (0x834) becomes 34 08 00 00. The buffer must already
// reach four bytes past the position.
void Put32(std::vector<uint8_t>& out, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

TEST(PackWriter, LaysOutHeaderIndexAndMembersByteForByte)
{
    PackWriter writer;
    ASSERT_TRUE(writer.Add("GameData/a.txt", Bytes("hi"), Packing::Stored));
    ASSERT_TRUE(writer.Add("B.TXT", Bytes("AAAA"), Packing::Lzw));
    const std::vector<uint8_t> pk = writer.Build();

    // A 20-byte header, two index entries of 1040 bytes, then 2 stored bytes and 8 bytes of codes.
    // The first member's data therefore starts at 20 + 2080 = 2100 and the second's at 2102. The
    // zero fill also supplies the padding behind each name.
    std::vector<uint8_t> expected(20 + 2 * 1040 + 2 + 8, 0);
    // Copying these 16 bytes from the output itself takes them out of the comparison.
    std::copy(pk.begin(), pk.begin() + 16, expected.begin()); // free for the writer
    Put32(expected, 16, 2);
    // The name went in with a forward slash and must come out with a backslash.
    const char first[] = "GameData\\a.txt";
    std::memcpy(&expected[20], first, sizeof first - 1);
    // Behind the 1024-byte name field come four 32-bit values: the packed flag, the data offset,
    // the unpacked length and the stored length.
    Put32(expected, 20 + 1024, 0);
    Put32(expected, 20 + 1028, 2100);
    Put32(expected, 20 + 1032, 2);
    Put32(expected, 20 + 1036, 2);
    std::memcpy(&expected[1060], "B.TXT", 5);
    Put32(expected, 1060 + 1024, 1);
    Put32(expected, 1060 + 1028, 2102);
    Put32(expected, 1060 + 1032, 4);
    Put32(expected, 1060 + 1036, 8);
    expected[2100] = 'h';
    expected[2101] = 'i';
    // A, AA (still being defined), A, end.
    const uint8_t codes[] = {65, 0, 0x01, 0x01, 65, 0, 0x00, 0x01};
    std::memcpy(&expected[2102], codes, sizeof codes);
    EXPECT_EQ(pk, expected);
}

TEST(PackWriter, ChoosesStoredOrPackedAsTheReaderNeeds)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        Packing packing;
        bool packed;
    };
    // Two bytes such as AB turn into three codes, 65, 66 and 256, which take six bytes. Auto
    // therefore stores them, while forced packing accepts the growth.
    const Case cases[] = {
        {"auto packs what shrinks", Bytes(std::string(300, 'z') + "tail"), Packing::Auto, true},
        {"auto stores what would grow", Bytes("AB"), Packing::Auto, false},
        {"forced packing even when larger", Bytes("AB"), Packing::Lzw, true},
        // Ten bytes give exactly ten bytes of codes; equal lengths read as stored.
        {"forced packing of equal length is stored", std::vector<uint8_t>(10, 'A'), Packing::Lzw, false},
        {"stored stays stored", Bytes(std::string(300, 'z')), Packing::Stored, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackWriter writer;
        ASSERT_TRUE(writer.Add("m.bin", c.data, c.packing));
        ReferencePackReader reader;
        ASSERT_TRUE(reader.Parse(writer.Build()));
        ASSERT_EQ(reader.Entries().size(), 1u);
        const auto& entry = reader.Entries()[0];
        EXPECT_EQ(entry.flag != 0, c.packed);
        EXPECT_EQ(entry.unpackedLength, static_cast<int32_t>(c.data.size()));
        if (c.packed) {
            EXPECT_NE(entry.storedLength, entry.unpackedLength);
        }
        // The member was added in lower case, so this also checks that lookup ignores case.
        EXPECT_EQ(reader.Load("M.BIN"), c.data);
    }
}

TEST(PackWriter, RefusesNamesTheReaderCannotTellApartOrHold)
{
    struct Case {
        const char* what;
        // A std::string rather than a char pointer, so that the embedded NUL case keeps its full
        // three bytes. The name field has 1024 bytes including the terminator, which makes 1023
        // the longest name accepted.
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"1023 bytes", std::string(1023, 'n'), true},
        {"1024 bytes", std::string(1024, 'n'), false},
        {"embedded NUL", std::string("a\0b", 3), false},
        {"same as an earlier one but for case and slashes", "gamedata/WND/Wnd.PNG", false},
        {"GBK name", "GameData\\侠客\\model.ini", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackWriter writer;
        // Each case meets a writer that already holds this name, which gives the duplicate case
        // something to clash with.
        ASSERT_TRUE(writer.Add("GameData\\Wnd\\wnd.png", Bytes("x"), Packing::Stored));
        std::string error;
        EXPECT_EQ(writer.Add(c.name, Bytes("y"), Packing::Stored, &error), c.accepted);
        EXPECT_EQ(error.empty(), c.accepted) << error;
    }
}

TEST(PackWriter, EmptyArchiveIsRefused)
{
    PackWriter writer;
    std::string error;
    EXPECT_TRUE(writer.Build(&error).empty());
    EXPECT_FALSE(error.empty());
}

class PackSourceTest : public testing::Test {
protected:
    void Write(const fs::path& relative, const std::string& content) { tree_.Write(relative, content); }

    // Must be declared before the reference below, because members are initialised in declaration
    // order and the reference is bound to this object's root.
    TempTree tree_;
    const fs::path& root_ = tree_.Root();
};

TEST_F(PackSourceTest, FolderGivesGbkNamesWithBackslashesInByteOrder)
{
    // The u8 prefix makes the path UTF-8 on disk; a plain literal would pass GBK bytes as the file
    // name.
    Write(u8"GameData/中文/一.txt", "one");
    Write("GameData/b.txt", "bee");
    Write("a.txt", "a");
    std::vector<PackSource::Item> items;
    std::string error;
    ASSERT_TRUE(PackSource::FromFolder(root_, items, &error)) << error;

    // Literals here are GBK at run time.
    const std::vector<std::string> expected = {"GameData\\b.txt", "GameData\\中文\\一.txt", "a.txt"};
    std::vector<std::string> names;
    for (const auto& item : items) {
        names.push_back(item.memberName);
    }
    EXPECT_EQ(names, expected);

    PackWriter writer;
    ASSERT_TRUE(PackSource::AddAll(writer, items, Packing::Auto, &error)) << error;
    ReferencePackReader reader;
    ASSERT_TRUE(reader.Parse(writer.Build()));
    EXPECT_EQ(reader.Load("gamedata/中文/一.TXT"), Bytes("one"));
}

TEST_F(PackSourceTest, RefusesPathsOutsideTheBaseAndNamesWithoutGbk)
{
    Write(u8"\U0001F600.txt", "smile");
    Write("inside/x.txt", "x");
    std::vector<PackSource::Item> items;
    std::string error;
    EXPECT_FALSE(PackSource::FromFolder(root_, items, &error));
    // The .. step leads out of the base folder, so no relative member name can be formed.
    EXPECT_FALSE(PackSource::FromFiles(root_ / "inside", {root_ / "inside" / ".." / "other.txt"}, items, &error));
    // The unusable file still lies in the tree, but only listed files matter here. Finding exactly
    // one item also shows that the two refused calls left nothing behind in the list.
    ASSERT_TRUE(PackSource::FromFiles(root_, {"inside/x.txt"}, items, &error)) << error;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].memberName, "inside\\x.txt");
}
