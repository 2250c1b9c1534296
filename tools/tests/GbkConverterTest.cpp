/*
 * Checks the conversion of UTF-8 text to GBK, first on strings in memory and then on a folder of
 * files. The string cases share one loop that compares the result, the output buffer and the error
 * text. The folder case writes a small tree, converts it into a sibling folder and reads the
 * result back as raw bytes.
 */
#include "tools/GbkConverter.h"
#include "tools/tests/TempTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TEST(GbkConverter, ConvertsUtf8ToGbkAndRefusesWhatGbkLacks)
{
    struct Case {
        const char* what;
        std::string utf8;
        bool ok;
        std::string gbk; // run-time literals are GBK
    };
    const Case cases[] = {
        {"ascii stays", "nums=2\r\n", true, "nums=2\r\n"},
        {"chinese", "\xE6\xA0\x87\xE5\x87\x86\xE7\x82\xB9", true, "标准点"},
        {"byte-order mark dropped", "\xEF\xBB\xBF" "abc", true, "abc"},
        {"emoji has no GBK form", "a\n\xF0\x9F\x98\x80\n", false, ""},
        {"broken UTF-8", "ab\xC3", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker text shows that a refused conversion leaves the caller's buffer alone.
        std::string gbk = "untouched";
        std::string error;
        EXPECT_EQ(GbkConverter::Convert(c.utf8, gbk, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(gbk, c.gbk);
        } else {
            EXPECT_EQ(gbk, "untouched");
            EXPECT_FALSE(error.empty());
        }
    }
    std::string gbk;
    std::string error;
    GbkConverter::Convert("ok\nstill ok\nbad \xF0\x9F\x98\x80\n", gbk, &error);
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

TEST(GbkConverter, TreeKeepsRelativePaths)
{
    const TempTree tree;
    tree.Write("in/menu.txt", "\xE8\x81\x8A\xE5\xA4\xA9 chat\n");
    tree.Write("in/sub/color.txt", "HIY 255 255 0\n");
    std::string error;
    ASSERT_TRUE(GbkConverter::ConvertTree(tree.Root() / "in", tree.Root() / "out", &error)) << error;
    // Binary mode keeps the comparison on the exact bytes written.
    std::ifstream menu(tree.Root() / "out" / "menu.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(menu), std::istreambuf_iterator<char>()), "聊天 chat\n");
    EXPECT_TRUE(fs::exists(tree.Root() / "out" / "sub" / "color.txt"));
}
