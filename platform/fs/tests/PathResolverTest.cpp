#include "platform/fs/PathResolver.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform {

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
                             "\\GameData\\\\Wnd\\wnd.png", ".\\GameData\\.\\Wnd\\wnd.png", "..\\..\\GameData\\Wnd\\wnd.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(PathResolver::Resolve(name), want);
    }
}

TEST_F(PathResolverTest, ConvertsGbkNamesAndKeepsTheirTrailBytes)
{
    EXPECT_EQ(PathResolver::Resolve("GameData\\地图\\bg.png"),
              root + "/GameData/" + TextCodec::GbkToUtf8("地图") + "/Bg.PNG");
    // 0xB1 0x5C is one character whose second byte is '\'.
    const std::string trail = TextCodec::GbkToUtf8("\xB1\x5C");
    fs::create_directories(root + "/GameData/" + trail);
    std::ofstream(root + "/GameData/" + trail + "/c.txt") << "x";
    EXPECT_EQ(PathResolver::Resolve("GameData\\\xB1\x5C\\C.txt"), root + "/GameData/" + trail + "/c.txt");
}

// A lead byte before '/' is a stray byte, not half of a character: the '/' still
// separates, so the name after it is matched without regard to case too.
TEST_F(PathResolverTest, StrayLeadByteDoesNotSwallowASeparator)
{
    const std::string stray = TextCodec::GbkToUtf8("a\x81");
    fs::create_directories(root + "/" + stray);
    std::ofstream(root + "/" + stray + "/b.txt") << "x";
    EXPECT_EQ(PathResolver::Resolve("A\x81/B.TXT"), root + "/" + stray + "/b.txt");
}

TEST_F(PathResolverTest, MissingComponentGivesNothingButAWritePath)
{
    EXPECT_EQ(PathResolver::Resolve("GameData\\Nope\\wnd.png"), "");
    EXPECT_EQ(PathResolver::Resolve(""), "");
    EXPECT_EQ(PathResolver::ResolveForWrite("gamedata\\Info\\Message\\a.txt"),
              root + "/GameData/Info/Message/a.txt");
}

TEST_F(PathResolverTest, RefusesANameHoldingANulByte)
{
    using namespace std::string_literals;
    for (const std::string& name : {"GameData\\Wnd\\wnd.png\0.txt"s, "GameData\0\\Wnd\\wnd.png"s, "\0"s,
                                    "GameData\\Wnd\\wnd.png\0"s}) {
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_EQ(PathResolver::Resolve(name), "");
        EXPECT_EQ(PathResolver::ResolveForWrite(name), "");
    }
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
        // 0x2F can't end a GBK character: a stray lead byte does not hide it.
        {"\x81/x", false}, {"\x81\\x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(PathResolver::IsSafeServerName(c.name), c.safe);
    }
}

}  // namespace platform
