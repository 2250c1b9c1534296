#include "PathResolver.h"
#include "ProgramFolder.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

class PathResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pathresolverXXXXXX";
        root = ::mkdtemp(tmpl);
        fs::create_directories(root + "/GameData/Wnd");
        std::ofstream(root + "/GameData/Wnd/wnd.png") << "x";
        // A GBK name in data is a UTF-8 name on disk.
        fs::create_directories(root + "/GameData/" + TextCodec::GbkToUtf8("地图"));
        std::ofstream(root + "/GameData/" + TextCodec::GbkToUtf8("地图") + "/Bg.PNG") << "x";
        ProgramFolder::Override(root);
    }
    void TearDown() override
    {
        ProgramFolder::Override({});
        fs::remove_all(root);
    }
    std::string root;
};

TEST_F(PathResolverTest, MatchesComponentsWithoutRegardToCaseOrSeparator)
{
    const std::string want = root + "/GameData/Wnd/wnd.png";
    for (const char* name : {"GameData\\Wnd\\wnd.png", "gamedata\\WND\\WND.PNG", "GAMEDATA/wnd/Wnd.png",
                             "\\GameData\\\\Wnd\\wnd.png", ".\\GameData\\.\\Wnd\\wnd.png", "..\\..\\GameData\\Wnd\\wnd.png"})
        EXPECT_EQ(PathResolver::Resolve(name), want) << name;
}

TEST_F(PathResolverTest, ConvertsGbkNamesAndKeepsTheirTrailBytes)
{
    EXPECT_EQ(PathResolver::Resolve("GameData\\地图\\bg.png"),
              root + "/GameData/" + TextCodec::GbkToUtf8("地图") + "/Bg.PNG");
}

TEST_F(PathResolverTest, MissingComponentGivesNothingButAWritePath)
{
    EXPECT_EQ(PathResolver::Resolve("GameData\\Nope\\wnd.png"), "");
    EXPECT_EQ(PathResolver::Resolve(""), "");
    EXPECT_EQ(PathResolver::ResolveForWrite("gamedata\\Info\\Message\\a.txt"),
              root + "/GameData/Info/Message/a.txt");
}

TEST_F(PathResolverTest, ExplicitBaseFolder)
{
    EXPECT_EQ(PathResolver::Resolve("WND.png", root + "/GameData/Wnd/"), root + "/GameData/Wnd/wnd.png");
}

TEST(PathResolverServerName, RejectsNamesThatLeaveTheirFolder)
{
    struct Case { const char* name; bool safe; } cases[] = {
        {"room01", true}, {"张三", true}, {"", false}, {"a/b", false}, {"a\\b", false},
        {"c:x", false}, {"..", false}, {"x..", false},
        // 0x5C as the trail byte of a GBK character is not a separator.
        {"\xB1\x5C", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathResolver::IsSafeServerName(c.name), c.safe) << c.name;
}
