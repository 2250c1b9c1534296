/*
 * Exercises VariablesFile on real files, each test in a temporary folder of its own that SetUp
 * creates and TearDown removes. The tests fix the format as one variable per line, with the name,
 * a blank and then the value, and keep internal names out of both the file and the loaded table.
 * They also pin what a failed load or save leaves untouched.
 */
#include "pellor/core/dispatch/VariablesFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace pellor {

namespace fs = std::filesystem;

namespace {

class VariablesFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep parallel runs and the tests of one run apart.
        folder = fs::temp_directory_path() / ("pellor-vars-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder of the same name, and stale files would
        // upset the directory counts.
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "varsabc.txt").string();
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }
    void Write(const std::string& bytes)
    {
        // Binary mode lets line ends and NUL bytes through unchanged. The temporary stream closes
        // at the end of the statement, so the bytes are on file before a test loads them.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string Read()
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path folder;
    std::string path;
};

TEST_F(VariablesFileTest, LoadKeepsTextAfterFirstBlankAndSkipsInternalAndBlankless)
{
    Write("hp  100\r\n_目标 abc\nabc\nname 张三 李四  \n\nold new\n");
    VariablesFile::Table table{{"old", "kept?"}, {"other", "1"}};
    ASSERT_TRUE(VariablesFile::Load(table, path));
    // The first blank ends the name, so the second one belongs to the value; the carriage return
    // is dropped.
    EXPECT_EQ(table.at("hp"), " 100");
    EXPECT_EQ(table.at("name"), "张三 李四");
    EXPECT_EQ(table.at("old"), "new");
    EXPECT_EQ(table.at("other"), "1");
    EXPECT_EQ(table.count("_目标"), 0u);
    EXPECT_EQ(table.count("abc"), 0u);
    EXPECT_EQ(table.size(), 4u);
}

TEST_F(VariablesFileTest, ANulEndsItsLineAndTheNextLineStandsAlone)
{
    // The text of a line stops at a NUL; what follows on that line is
    // dropped, and the next line is read by itself.
    const char bytes[] = "a 1\0z\nb 2\n\0c 3\nd 4 \0\r\ne 5";
    // Passing the length keeps the embedded NULs, and the minus one leaves out the literal's own
    // terminator.
    Write(std::string(bytes, sizeof bytes - 1));
    VariablesFile::Table table;
    ASSERT_TRUE(VariablesFile::Load(table, path));
    // The line that begins with a NUL has no text left, so c is missing; the last line counts
    // without a line end.
    EXPECT_EQ(table, (VariablesFile::Table{{"a", "1"}, {"b", "2"}, {"d", "4"}, {"e", "5"}}));
}

TEST_F(VariablesFileTest, MissingFileLeavesTableAlone)
{
    VariablesFile::Table table{{"a", "1"}};
    EXPECT_FALSE(VariablesFile::Load(table, (folder / "none.txt").string()));
    EXPECT_EQ(table, (VariablesFile::Table{{"a", "1"}}));
}

TEST_F(VariablesFileTest, LongValuesSurviveARoundTrip)
{
    // Longer than any line buffer: a value must come back whole, not in pieces.
    const std::string longValue(120000, 'x');
    VariablesFile::Table table{{"big", longValue}, {"small", "a,b,c"}, {"_场景", "广场"}};
    ASSERT_TRUE(VariablesFile::Save(table, path));
    VariablesFile::Table loaded;
    ASSERT_TRUE(VariablesFile::Load(loaded, path));
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.at("big"), longValue);
    EXPECT_EQ(loaded.at("small"), "a,b,c");
}

TEST_F(VariablesFileTest, SaveWritesOnlyUserVariablesAndLeavesNoTemporary)
{
    Write("stale 1\n");
    VariablesFile::Table table{{"a", "1"}, {"_负重", "125"}, {"_中毒", "1"}};
    ASSERT_TRUE(VariablesFile::Save(table, path));
    EXPECT_EQ(Read(), "a 1\n");
    // A count of one means that the saved file is all there is in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(VariablesFileTest, FailedSaveReportsAndLeavesWhatWasThere)
{
    std::string error;
    EXPECT_FALSE(VariablesFile::Save({{"a", "2"}}, (folder / "missing" / "vars.txt").string(), &error));
    EXPECT_FALSE(error.empty());

    // The target is a folder that cannot be replaced: the rename fails and
    // no temporary file is left behind.
    const fs::path blocked = folder / "blocked";
    // A folder with content cannot be replaced by a file, and its inner folder shows afterwards
    // that the target survived.
    fs::create_directories(blocked / "inside");
    error.clear();
    EXPECT_FALSE(VariablesFile::Save({{"a", "2"}}, blocked.string(), &error));
    EXPECT_NE(error.find("rename"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(VariablesFilePath, IsVarsPlusBaseNameInTheProfileFolder)
{
    EXPECT_EQ(VariablesFile::PathFor("/game/", "abc"), "/game/varsabc.txt");
}

} // namespace

}  // namespace pellor
