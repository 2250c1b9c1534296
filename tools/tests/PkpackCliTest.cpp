/*
 * Runs the packing tool as a separate process and checks its exit code and the archive it leaves
 * behind. The fixture writes two sample files into a temporary tree, and each test passes quoted
 * paths to the shell. Archives are read back with the reference reader, so the tool is judged only
 * by what it produces.
 */
#include "tools/tests/ReferencePackReader.h"
#include "tools/tests/TempTree.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PkpackCli : public testing::Test {
protected:
    void SetUp() override
    {
        tree_.Write("data/GameData/Wnd/wnd.png", "picture");
        tree_.Write("data/GameData/table.txt", std::string(400, 't'));
    }

    int Run(const std::string& arguments)
    {
        // The tool's output is discarded, and the single quotes keep a path with spaces in one
        // argument.
        const std::string command = std::string("'") + PKPACK_EXE + "' " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // A real exit code is never negative, so -1 marks a run that was killed or could not be
        // started.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ReferencePackReader Read(const fs::path& pk)
    {
        std::ifstream in(pk, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ReferencePackReader reader;
        EXPECT_TRUE(reader.Parse(bytes)) << pk;
        return reader;
    }

    std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

    TempTree tree_;
    const fs::path& root_ = tree_.Root();
};

} // namespace

TEST_F(PkpackCli, PacksAFolderAndLeavesItsOwnArchiveOutOnARerun)
{
    const fs::path folder = root_ / "data";
    const fs::path pk = folder / "data.pk";
    ASSERT_EQ(Run(Quoted(pk) + " " + Quoted(folder)), 0);
    // The first run left its archive inside the folder being packed. If the tool picked that up,
    // the second run would give three entries instead of two.
    ASSERT_EQ(Run(Quoted(pk) + " " + Quoted(folder)), 0);
    ReferencePackReader reader = Read(pk);
    ASSERT_EQ(reader.Entries().size(), 2u);
    EXPECT_EQ(reader.Entries()[0].name, "GameData\\Wnd\\wnd.png");
    EXPECT_EQ(reader.Entries()[1].name, "GameData\\table.txt");
    EXPECT_NE(reader.Entries()[1].flag, 0u) << "a long run shrinks, so auto packs it";
    EXPECT_EQ(reader.Load("GAMEDATA/TABLE.TXT"), std::vector<uint8_t>(400, 't'));
}

TEST_F(PkpackCli, PacksListedFilesRelativeToABase)
{
    const fs::path pk = root_ / "list.pk";
    // The -C folder is the base for member names, so the data folder does not appear in the name.
    // Store mode must keep the flag at 0 even for this file, whose 400 equal bytes would shrink.
    ASSERT_EQ(Run("-m store -C " + Quoted(root_ / "data") + " " + Quoted(pk) + " GameData/table.txt"), 0);
    ReferencePackReader reader = Read(pk);
    ASSERT_EQ(reader.Entries().size(), 1u);
    EXPECT_EQ(reader.Entries()[0].name, "GameData\\table.txt");
    EXPECT_EQ(reader.Entries()[0].flag, 0u);
}

TEST_F(PkpackCli, BadUseFailsWithoutWritingAnArchive)
{
    const fs::path pk = root_ / "bad.pk";
    // Exit code 2 stands for a wrong command line, here an unknown mode or no input, and 1 for an
    // input that does not exist. One path serves all three runs, so a single check at the end
    // covers them.
    EXPECT_EQ(Run("-m zip " + Quoted(pk) + " " + Quoted(root_ / "data")), 2);
    EXPECT_EQ(Run(Quoted(pk)), 2);
    EXPECT_EQ(Run(Quoted(pk) + " " + Quoted(root_ / "missing.txt")), 1);
    EXPECT_FALSE(fs::exists(pk));
}
