/*
 * Tests the message history kept on disk and the joining of typed lines into one message. Each
 * history test works in its own temporary folder: it appends fixed-size records of 608 bytes, then
 * looks at the raw file through Bytes or reads it back through Load and Rows. Load returns records
 * in file order, Rows returns formatted lines in the reverse order. The file is chosen by the id
 * given to Append, not by the id inside the record.
 */
#include "kestrin/social/TellHistory.h"
#include "kestrin/social/TellText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace kestrin {

namespace {

class TellHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep parallel runs apart; a folder left behind under the same
        // name is cleared before use.
        folder_ = std::filesystem::temp_directory_path() /
                  ("tellhistory_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Takes the file name's exact spelling, so callers pass the lower-case id. A file that can't
    // be opened gives an empty string.
    std::string Bytes(const std::string& id) const
    {
        std::ifstream in(folder_ / (id + ".txt"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder_;
};

TEST_F(TellHistoryTest, TableOfMessagesWrittenAndReadBack)
{
    const TellHistory history(folder_.string());
    // A GBK character straddling a field limit must not be cut in half.
    const std::string han = "侠";
    // Each field keeps its last byte for a terminator, so 64, 32 and 512 bytes hold 63, 31 and
    // 511. The Chinese name fills its field exactly with 1 + 31 * 2 = 63 bytes. The Chinese text
    // stops at 255 characters, 510 bytes, because byte 511 would be half of the next one.
    struct Case {
        const char* what;
        std::string name, id, text;
        std::string wantName, wantId, wantText;
    } cases[] = {
        {"plain GBK", "张三", "u1", "你好，江湖！", "张三", "u1", "你好，江湖！"},
        {"percent signs kept", "李四", "u1", "100% %s %d", "李四", "u1", "100% %s %d"},
        {"name at 63 bytes", std::string(63, 'n'), "u1", "x", std::string(63, 'n'), "u1", "x"},
        {"name over the field", std::string(80, 'n'), "u1", "x", std::string(63, 'n'), "u1", "x"},
        {"Chinese name cut whole", std::string(1, 'a') + [&] { std::string s; for (int i = 0; i < 40; ++i) s += han; return s; }(),
         "u1", "x", std::string(1, 'a') + [&] { std::string s; for (int i = 0; i < 31; ++i) s += han; return s; }(), "u1", "x"},
        {"text at 511 bytes", "w", "u1", std::string(511, 't'), "w", "u1", std::string(511, 't')},
        {"long Chinese text cut whole", "w", "u1", [&] { std::string s; for (int i = 0; i < 400; ++i) s += han; return s; }(),
         "w", "u1", [&] { std::string s; for (int i = 0; i < 255; ++i) s += han; return s; }()},
        {"id at 31 bytes", "w", std::string(31, 'i'), "x", "w", std::string(31, 'i'), "x"},
    };
    // All records go into the history of "u1", including the last one, whose own id is different.
    for (const Case& c : cases)
        ASSERT_TRUE(history.Append("u1", TellRecord::Make(c.name, c.id, c.text))) << c.what;

    EXPECT_EQ(Bytes("u1").size(), std::size(cases) * 608);
    const std::vector<TellRecord> back = history.Load("u1");
    ASSERT_EQ(back.size(), std::size(cases));
    for (std::size_t k = 0; k < back.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        EXPECT_EQ(back[k].Name(), cases[k].wantName);
        EXPECT_EQ(back[k].Id(), cases[k].wantId);
        EXPECT_EQ(back[k].Text(), cases[k].wantText);
    }
    // Rows newest first, as the history list shows them.
    const std::vector<std::string> rows = history.Rows("u1");
    ASSERT_EQ(rows.size(), std::size(cases));
    EXPECT_EQ(rows.back(), "【张三(u1)】你好，江湖！");
    EXPECT_EQ(rows.front(), "【w(" + std::string(31, 'i') + ")】x");
}

TEST_F(TellHistoryTest, RecordLayoutIsFixed)
{
    const TellHistory history(folder_.string());
    ASSERT_TRUE(history.Append("ab", TellRecord::Make("名", "ab", "hi")));
    const std::string bytes = Bytes("ab");
    ASSERT_EQ(bytes.size(), 608u);
    // Name, id and text start at 0, 64 and 96. Files already on disk are read by these offsets, so
    // moving or resizing a field would make them unreadable.
    EXPECT_EQ(bytes.substr(0, 3), std::string("名") + '\0');
    EXPECT_EQ(bytes.substr(64, 3), std::string("ab") + '\0');
    EXPECT_EQ(bytes.substr(96, 3), std::string("hi") + '\0');
    // The text and its terminator end at offset 98; the rest of the record must be zero, not
    // leftover memory.
    EXPECT_EQ(bytes.find_first_not_of('\0', 99), std::string::npos);
}

TEST_F(TellHistoryTest, DamagedFileReadsWithoutFault)
{
    // Fields filled to the brim with no terminator, a record with an empty
    // id, and a short last record whose id field was reached.
    std::string file;
    // A field without a terminator must be read up to its own size, not on into the next field.
    file.append(sizeof(TellRecord), 'z');
    TellRecord hidden = TellRecord::Make("hidden", "", "not shown");
    file.append(reinterpret_cast<const char*>(&hidden), sizeof hidden);
    TellRecord last = TellRecord::Make("tail", "t1", "partial text");
    // Cuts the last record at 101 bytes: name and id are whole and five bytes of text remain,
    // which is why "parti" is expected below. The record with no id is dropped, leaving two of
    // three.
    file.append(reinterpret_cast<const char*>(&last), 64 + 32 + 5);
    {
        // The inner block closes the stream, so the bytes are on file before Load opens it.
        std::ofstream out(folder_ / "bad.txt", std::ios::binary);
        out << file;
    }
    const TellHistory history(folder_.string());
    const std::vector<TellRecord> back = history.Load("bad");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Name(), std::string(64, 'z'));
    EXPECT_EQ(back[0].Id(), std::string(32, 'z'));
    EXPECT_EQ(back[0].Text(), std::string(512, 'z'));
    EXPECT_EQ(back[1].Name(), "tail");
    EXPECT_EQ(back[1].Text(), "parti");

    EXPECT_TRUE(history.Load("missing").empty());
}

TEST_F(TellHistoryTest, RemoveAllEmptiesEveryHistoryAndNothingElse)
{
    const TellHistory history(folder_.string());
    ASSERT_TRUE(history.Append("a1", TellRecord::Make("n", "a1", "t")));
    ASSERT_TRUE(history.Append("b2", TellRecord::Make("n", "b2", "t")));
    std::ofstream(folder_ / "keep.dat") << "x";
    // The result counts the history files removed; keep.dat is neither counted nor touched.
    EXPECT_EQ(history.RemoveAll(), 2);
    EXPECT_TRUE(history.Rows("a1").empty());
    EXPECT_TRUE(history.Rows("b2").empty());
    EXPECT_TRUE(std::filesystem::exists(folder_ / "keep.dat"));
    EXPECT_EQ(TellHistory().RemoveAll(), 0);
}

TEST_F(TellHistoryTest, OnlyCheckedIdsNameAFile)
{
    const TellHistory history(folder_.string());
    // Ids become file names, so separators, dots, blanks, colons and bytes outside ASCII are
    // refused. A refused id gets no path and Append fails; the empty folder at the end proves that
    // nothing was written.
    for (const char* id : {"../evil", "a/b", "a\\b", "..", "", "名字", "a b", "x:y", "abc.txt"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(TellHistory::IsCheckedId(id));
        EXPECT_EQ(history.PathFor(id), "");
        EXPECT_FALSE(history.Append(id, TellRecord::Make("n", id, "t")));
    }
    // 31 characters is the longest id that still leaves room for the terminator in the 32-byte
    // field.
    EXPECT_FALSE(TellHistory::IsCheckedId(std::string(32, 'a')));
    EXPECT_TRUE(TellHistory::IsCheckedId(std::string(31, 'a')));
    EXPECT_TRUE(TellHistory::IsCheckedId("Az_09"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 0);
}

TEST(TellTextTest, LinesJoinedWithTwoBlanksAndCut)
{
    // Each kept line is followed by two blanks, the last one too, and the result is cut at 480
    // bytes. In the Chinese row the 240th character would take bytes 480 and 481, so only 239
    // remain, 479 bytes in all.
    struct Case {
        const char* what;
        std::string typed, sent;
    } cases[] = {
        {"two lines", "first\r\nsecond", "first  second  "},
        {"empty lines dropped", "\n\na\n\n", "a  "},
        {"0xFD line dropped", "\xFD" "x\nkeep", "keep  "},
        {"480 bytes loses its blanks", std::string(480, 'a'), std::string(480, 'a')},
        {"Chinese cut whole", std::string(1, 'a') + [] { std::string s; for (int i = 0; i < 240; ++i) s += "侠"; return s; }(),
         std::string(1, 'a') + [] { std::string s; for (int i = 0; i < 239; ++i) s += "侠"; return s; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TellText::Join(c.typed), c.sent);
    }
}

} // namespace

TEST_F(TellHistoryTest, IdsDifferingInCaseShareOneFile)
{
    const TellHistory history(folder_.string());
    ASSERT_TRUE(history.Append("Kai01", TellRecord::Make("凯", "Kai01", "一")));
    ASSERT_TRUE(history.Append("KAI01", TellRecord::Make("凯", "KAI01", "二")));
    ASSERT_TRUE(history.Append("kai01", TellRecord::Make("我", "me", "三")));
    // One file holds all three records under the lower-case name, while each record keeps the id
    // as it was spelt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
    EXPECT_EQ(Bytes("kai01").size(), 3u * 608);
    for (const char* id : {"kai01", "Kai01", "KAI01"}) {
        SCOPED_TRACE(id);
        const std::vector<std::string> rows = history.Rows(id);
        const std::vector<std::string> want = {"【我(me)】三", "【凯(KAI01)】二", "【凯(Kai01)】一"};
        EXPECT_EQ(rows, want);
    }
}

TEST_F(TellHistoryTest, AFileUnderAnotherCaseIsReadAndKeptInOnePiece)
{
    // Written before names were folded: the id as the server spelt it.
    {
        const TellRecord old = TellRecord::Make("凯", "Kai01", "旧");
        std::ofstream out(folder_ / "Kai01.txt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&old), sizeof old);
    }
    const TellHistory history(folder_.string());
    // Reading comes before any Append, so the old spelling has to be found as it is. The Append
    // that follows must carry the old record over into kai01.txt, ahead of the new one, and leave
    // no second file.
    EXPECT_EQ(history.Rows("kai01"), std::vector<std::string>{"【凯(Kai01)】旧"});
    ASSERT_TRUE(history.Append("KAI01", TellRecord::Make("凯", "KAI01", "新")));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Kai01.txt"));
    EXPECT_EQ(Bytes("kai01").size(), 2u * 608);
    const std::vector<std::string> want = {"【凯(KAI01)】新", "【凯(Kai01)】旧"};
    EXPECT_EQ(history.Rows("Kai01"), want);
    EXPECT_EQ(history.RemoveAll(), 1);
    EXPECT_TRUE(history.Rows("Kai01").empty());
}

}  // namespace kestrin
