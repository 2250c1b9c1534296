/*
 * Checks how a path string is cut into full path, folder, file name and base name, both by the
 * constructor and by a second Split on the same object.
 */
#include "pellor/core/stream/FilePathParts.h"

#include <gtest/gtest.h>

namespace pellor {

struct PathCase {
    const char* path;
    const char* full;
    const char* folder;
    const char* file;
    const char* base;
};

TEST(FilePathParts, Split)
{
    // Quotes are dropped and backslashes become slashes. Only the last dot of the file name starts
    // the extension: "b.c.ini" gives "b.c", while the dot in "my.dir" does not count.
    const PathCase cases[] = {
        {"\"C:/games/one.ini\"", "C:/games/one.ini", "C:/games/", "one.ini", "one"},
        {"C:\\games\\one.ini", "C:/games/one.ini", "C:/games/", "one.ini", "one"},
        {"/home/u/login.ini", "/home/u/login.ini", "/home/u/", "login.ini", "login"},
        {"one.ini", "one.ini", "", "one.ini", "one"},
        {"C:\\my.dir\\prof", "C:/my.dir/prof", "C:/my.dir/", "prof", "prof"},
        {"a/b.c.ini", "a/b.c.ini", "a/", "b.c.ini", "b.c"},
        {"dir/", "dir/", "dir/", "", ""},
        {"\"\"", "", "", "", ""},
        // 禱 ends in a '\' byte that must not split the name
        {"游戏/禱.ini", "游戏/禱.ini", "游戏/", "禱.ini", "禱"},
    };
    for (const auto& c : cases) {
        FilePathParts p(c.path);
        EXPECT_STREQ(p.FullPath(), c.full) << c.path;
        EXPECT_EQ(p.Folder(), c.folder) << c.path;
        EXPECT_EQ(p.FileName(), c.file) << c.path;
        EXPECT_EQ(p.BaseName(), c.base) << c.path;
    }
}

TEST(FilePathParts, SplitReplacesEarlierParts)
{
    FilePathParts p("a/b/c.ini");
    // The new path has no folder, so an "a/b/" kept from the first split would show.
    p.Split("d.txt");
    EXPECT_EQ(p.Folder(), "");
    EXPECT_EQ(p.BaseName(), "d");
}

}  // namespace pellor
