/*
 * Builds a small folder tree and checks that DeleteTxtFiles removes .txt files at each depth,
 * whatever their case, and returns how many went.
 */
#include "kestrin/state/RecordsFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kestrin {

namespace {

TEST(RecordsFolderTest, DeletesTextFilesInEveryFolderBelow)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("kestrin_records_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "10086" / "sub");
    fs::create_directories(root / "outside");
    // Three should match: a.txt, B.TXT and sub/c.Txt. The file named txt has no extension and
    // stays.
    for (const char* f : {"10086/a.txt", "10086/B.TXT", "10086/sub/c.Txt", "10086/keep.dat", "10086/txt",
                          "outside/other.txt"})
        std::ofstream(root / f) << "x";
    // The link must not be followed, or other.txt outside the folder would be deleted and the
    // count would be 4.
    fs::create_directory_symlink(root / "outside", root / "10086" / "link");
    EXPECT_EQ(DeleteTxtFiles((root / "10086").string()), 3);
    EXPECT_TRUE(fs::exists(root / "10086/keep.dat"));
    EXPECT_TRUE(fs::exists(root / "10086/txt"));
    EXPECT_FALSE(fs::exists(root / "10086/sub/c.Txt"));
    EXPECT_TRUE(fs::exists(root / "outside/other.txt"));
    EXPECT_EQ(DeleteTxtFiles((root / "missing").string()), 0);
    fs::remove_all(root);
}

} // namespace

}  // namespace kestrin
