// Loading map folders: the generated maps, the stand-by maps and damaged data.
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/scene/DepthGrid.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/scene/LocalAnimations.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/view/XBitmap.h"
#include "kestrin/scene/tests/SceneFixture.h"
#include "kestrin/view/tests/TestPngFile.h"

#include <gtest/gtest.h>

namespace kestrin {

namespace {

class MapLoadTest : public SceneFixture {
protected:
    const XBitmap& Background() { return *theEngine.mapPicture; }
    uint32_t BackgroundAt(int x, int y) { return Background().Pixels()[static_cast<std::size_t>(y) * Background().Width() + x]; }
    DepthGrid& Depth() { return *static_cast<DepthGrid*>(theEngine.depthGrid); }
    ObstacleGrid& Grid() { return *ObstacleGrid::Current(); }
    // The consistent empty map a failed load leaves.
    void ExpectEmptyMap()
    {
        const EngineState& e = theEngine;
        EXPECT_EQ(TheMap().width, 0);
        EXPECT_EQ(TheMap().height, 0);
        EXPECT_EQ(e.mapWidth, 0);
        EXPECT_EQ(e.mapTilesWide, 0);
        EXPECT_TRUE(TheMap().cells.empty());
        EXPECT_EQ(Grid().Width(), 0);
        EXPECT_EQ(Depth().CellCount(), 0);
        EXPECT_EQ(Background().PixelCount(), 0);
        EXPECT_TRUE(TheMap().entries.empty());
        EXPECT_TRUE(TheMap().buildings.empty());
        EXPECT_FALSE(Grid().IsWalkable(40, 40));
    }
    // A scratch map folder beside the generated ones.
    void WriteMap(const std::string& name, const std::string& backMap, const std::string& back = "",
                  const std::string& entry = "")
    {
        WriteFile("GameData/map/" + name + "/back.map", backMap);
        if (!back.empty())
            WriteFile("GameData/map/" + name + "/back.txt", back);
        if (!entry.empty())
            WriteFile("GameData/map/" + name + "/entry.txt", entry);
    }
};

TEST_F(MapLoadTest, ANarrowMapIsFinishedDuringTheLoad)
{
    ASSERT_TRUE(TheMap().EnterScene("无人岛", "无人岛"));
    EXPECT_EQ(TheMap().mapName, "无人岛");
    EXPECT_EQ(TheMap().width, 24);
    EXPECT_EQ(theEngine.mapWidth, 24 * 16);
    EXPECT_EQ(host.timersArmed, 0);
    EXPECT_FALSE(TheMap().RenderBackgroundSlice());
    EXPECT_EQ(SceneEntered, 1);
    EXPECT_EQ(theEngine.InWorld, 1);
    EXPECT_FALSE(TheMap().busy);
    EXPECT_EQ(TheMap().bannerText, "无人岛");
    EXPECT_EQ(TheMap().bannerExpiry, now + 2000);
    EXPECT_EQ(TheMap().scanlineFrames, 5);
    EXPECT_EQ(host.activations, 1);
    EXPECT_GT(host.paints, 24) << "paints between columns";
    // Every cell drawn: no pixel of the border is left black.
    for (int x = 0; x < 24 * 16; x += 7)
        EXPECT_NE(BackgroundAt(x, 3), 0u) << x;
    // Water border blocks; the hut's walls block, its roof takes its depth.
    EXPECT_FALSE(Grid().IsWalkable(8, 100));
    EXPECT_FALSE(Grid().IsWalkable(176, 128));
    EXPECT_TRUE(Grid().IsWalkable(176, 112));
    EXPECT_EQ(Depth().At(11, 7), 20 * 16 - (112 + 32));
    EXPECT_FALSE(Grid().IsWalkable(0, 40)) << "pixel column 0 never";
    // The torch: its foot cell blocked, the cell above in front.
    EXPECT_FALSE(Grid().IsWalkable(224, 112));
    EXPECT_EQ(Depth().At(14, 6), 20 * 16 - 32 - 96);
    ASSERT_EQ(TheMap().localAnimations->Records().size(), 1u);
    EXPECT_NE(TheMap().localAnimations->Records()[0].sprite, nullptr);
}

TEST_F(MapLoadTest, AWideMapGainsFourColumnsATickAndPlacesItsBuildingsTwice)
{
    ASSERT_TRUE(TheMap().EnterScene("扬州大街", "扬州大街"));
    EXPECT_EQ(TheMap().width, 64);
    EXPECT_EQ(host.timersArmed, 1);
    ASSERT_EQ(TheMap().buildings.size(), 20u);
    // An inn at x 864 lies beyond column 34: its banner was drawn on the black
    // part and the slices will draw grass over it before it is placed again.
    const int bannerX = 864 + 80 + 8, bannerY = 160 - 16 + 6;
    EXPECT_EQ(BackgroundAt(34 * 16 + 5, 300), 0u) << "not yet rendered";
    int slices = 0;
    while (TheMap().RenderBackgroundSlice())
        ++slices;
    EXPECT_EQ(slices + 1, (64 - 34 + 3) / 4);
    EXPECT_FALSE(TheMap().moreToRender);
    EXPECT_NE(BackgroundAt(34 * 16 + 5, 300), 0u);
    EXPECT_EQ(BackgroundAt(bannerX, bannerY), 0xFFD8342Au) << "the banner over the slices";
    // The inn's door cells block; its roof is in front of an actor behind it.
    EXPECT_FALSE(Grid().IsWalkable(152 + 40, 160 + 56));
    EXPECT_EQ(Depth().At((152 + 16) / 16, (160 + 16) / 16), 40 * 16 - (160 + 80));
    // Buildings run from the largest depth; equal depths keep the file order.
    for (std::size_t i = 1; i < TheMap().buildings.size(); ++i)
        EXPECT_GE(TheMap().buildings[i - 1].depth, TheMap().buildings[i].depth);
    EXPECT_EQ(TheMap().buildings[0].x, 48) << "the first of the farthest row";
}

TEST_F(MapLoadTest, EntriesAndTheScatterOrigin)
{
    WriteMap("points", BackMap(30, 30, 1, 1), "",
             "nums 3\r\nx -1\r\ny -1\r\nw 0\r\nh 0\r\nEntryName 标准点\r\ninitX 301\r\ninitY 203\r\n"
             "x 10\r\ny 20\r\nw 30\r\nh 40\r\nEntryName gate\r\ninitX -7\r\ninitY 9\r\n"
             "x -5\r\ny 0\r\nw 0\r\nh 0\r\nEntryName 标准点\r\ninitX 5\r\ninitY 5\r\n");
    ASSERT_TRUE(TheMap().LoadMap("points"));
    ASSERT_EQ(TheMap().entries.size(), 3u);
    EXPECT_EQ(TheMap().entries[0].arrivalX, 300);
    EXPECT_EQ(TheMap().entries[0].arrivalY, 202);
    EXPECT_EQ(TheMap().entries[1].arrivalX, -6);
    EXPECT_FALSE(TheMap().entries[1].synthesised);
    EXPECT_EQ(Layer().OriginX(), 300) << "the first standard point";
    EXPECT_EQ(Layer().OriginY(), 202);
    EXPECT_TRUE(TheMap().exitsUnmatched);
}

TEST_F(MapLoadTest, RoomsWithoutAMapGetAStandByMapWithItsStandardPointsOnly)
{
    struct Case {
        std::string id, name, folder;
    } cases[] = {
        {"东海之滨", "海边", "佛山大海"},
        {"无名", "悦来客店", "扬州客店"},
        {"nowhere", "", "无人岛"},
        // A room id never leaves the map folder: these get the stand-by map of 街.
        {"..\\扬州大街", "", "杭州青石大道1"},
        {"../扬州大街", "", "杭州青石大道1"},
        {"扬州大街/..", "", "杭州青石大道1"},
        {"c:扬州大街", "", "杭州青石大道1"},
        {std::string(70, 'a'), "", "无人岛"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(TheMap().EnterScene(c.id.c_str(), c.name.c_str()));
        EXPECT_EQ(TheMap().mapName, c.folder);
        for (const MapEntry& m : TheMap().entries)
            EXPECT_EQ(m.name, "标准点");
        EXPECT_FALSE(TheMap().entries.empty());
        EXPECT_EQ(TheMap().bannerText, c.name.empty() ? c.id.substr(0, 63) : c.name);
    }
    // The real folder under its own name still loads with all its entries.
    ASSERT_TRUE(TheMap().EnterScene("扬州大街", ""));
    EXPECT_EQ(TheMap().mapName, "扬州大街");
    EXPECT_EQ(TheMap().entries.size(), 6u);
}

TEST_F(MapLoadTest, AFailedLoadLeavesAConsistentEmptyMap)
{
    struct Case {
        const char* what;
        std::string backMap;
    } cases[] = {
        {"shortHeader", std::string(40, '\0')},
        {"fewerCellsThanTheHeaderSays", BackMap(30, 30, 1, 1).substr(0, 44 + 30 * 30 * 2 - 1)},
        {"zeroWidth", BackMap(0, 10, 1, 1)},
        {"negativeHeight", BackMap(10, 1, 1, 1).replace(40, 4, "\xFF\xFF\xFF\xFF")},
        {"aboveTheCap", BackMap(Map::kMaxTiles + 1, 2, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(TheMap().LoadMap("扬州大街"));
        ASSERT_GT(Grid().Width(), 0);
        host.AddPerson(1, "me", 0, true);
        ActorManager::Current()->AddNpc(1);
        ActorManager::Current()->SetMainCharacter(1, 100, 100);
        WriteMap("broken", c.backMap, "Number 1\r\nName 客栈\r\nnPointX 16\r\nnPointY 16\r\nnDepth 10\r\n",
                 "nums 1\r\nx 1\r\ny 1\r\nw 1\r\nh 1\r\nEntryName e\r\ninitX 0\r\ninitY 0\r\n");
        EXPECT_FALSE(TheMap().LoadMap("broken"));
        ExpectEmptyMap();
        EXPECT_EQ(theEngine.mainCharacter, nullptr) << "actors of the old map are gone";
        // The avatar's search and the actors cope with the empty map.
        std::vector<uint32_t> pixels(384 * 320);
        TheMap().Draw(pixels.data(), 384, &canvas);
    }
    // A missing back.map: the stand-by chain still ends on a drawn map.
    ASSERT_TRUE(TheMap().EnterScene("no such room", ""));
    EXPECT_EQ(TheMap().mapName, "无人岛");
    EXPECT_EQ(TheMap().width, 24);
}

TEST_F(MapLoadTest, TileBlocksBrushesAndBadPictureIds)
{
    // Own tile sheets: brush 1 (3 a row), 0 (2 a row), 5 (4 a row) and a blocking
    // brush 2; each sheet's block (bx, by) is coloured (bx * 16, by * 16, sheet).
    std::string system = "Number 5\r\n";
    const int brushes[] = {1, 0, 5, 2};
    for (int s = 0; s < 4; ++s) {
        const std::string name = "sheet" + std::to_string(s);
        system += "Name " + name + "\r\nmiddle m\r\nreverse r\r\nbrush " + std::to_string(brushes[s]) +
                  "\r\npicture " + std::to_string(10 + s) + "\r\n";
        std::vector<uint32_t> px(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                px[static_cast<std::size_t>(y) * 64 + x] =
                    0xFF000000u | uint32_t(x / 16 * 16) << 16 | uint32_t(y / 16 * 16) << 8 | uint32_t(s + 1);
        TestPngFile::WriteRgb(root + "/GameData/TgaPixel/" + name + ".png", 64, 64, px);
    }
    system += "Name \r\n"; // an empty name: skipped
    WriteFile("GameData/TgaPixel/system.txt", system);
    // Cells column by column: (tile 6 on sheets 10, 11, 12), nothing on a blocking
    // sheet, a picture id no sheet has, a tile beyond its sheet.
    std::string cells = BackMap(6, 4, 0, 0);
    const uint8_t raw[6][2] = {{6, 10}, {6, 11}, {6, 12}, {0, 13}, {1, 200}, {99, 10}};
    for (int i = 0; i < 6; ++i) { // row 0, cells stored column by column
        cells[44 + 2 * (i * 4)] = static_cast<char>(raw[i][0]);
        cells[44 + 2 * (i * 4) + 1] = static_cast<char>(raw[i][1]);
    }
    WriteMap("tiles", cells);
    ASSERT_TRUE(TheMap().EnterScene("tiles", ""));
    ASSERT_EQ(TheMap().tileInfos.size(), 4u);
    auto block = [&](int tx) {
        const uint32_t p = BackgroundAt(tx * 16 + 1, 1);
        return std::vector<int>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    };
    EXPECT_EQ(block(0), (std::vector<int>{32, 16, 1})) << "index 5 on a brush-1 sheet";
    EXPECT_EQ(block(1), (std::vector<int>{16, 32, 2})) << "on a brush-0 sheet";
    EXPECT_EQ(block(2), (std::vector<int>{16, 16, 3})) << "on a brush-5 sheet";
    EXPECT_EQ(block(3), (std::vector<int>{0, 0, 0})) << "tile 0 draws nothing";
    EXPECT_EQ(Grid().Cells()[3], 1) << "yet its sheet's brush blocks";
    EXPECT_EQ(block(4), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(block(5), (std::vector<int>{0, 0, 0})) << "a block outside the sheet";
    EXPECT_EQ(Grid().Cells()[0], 0);
}

TEST_F(MapLoadTest, PiecesOutsideTheMapAndSheetIdsOutOfRange)
{
    WriteFile("GameData/Building/edge.txt",
              "Number 2\r\nName 客栈---7.tga\r\nnPointX -16\r\nnPointY 0\r\nnMaxHeight 16\r\nnWalk 0\r\n"
              "Name 客栈---7.tga\r\nnPointX -8\r\nnPointY 16\r\nnMaxHeight 16\r\nnWalk 7\r\n");
    WriteMap("edge", BackMap(10, 10, 1, 1), "Number 1\r\nName edge\r\nnPointX 0\r\nnPointY 16\r\nnDepth 5\r\n");
    // A tile sheet with a picture id beyond any cell byte.
    WriteFile("GameData/TgaPixel/system.txt",
              "Number 2\r\nName grass\r\nmiddle m\r\nreverse r\r\nbrush 0\r\npicture 1\r\n"
              "Name wall\r\nmiddle m\r\nreverse r\r\nbrush 3\r\npicture 257\r\n");
    ASSERT_TRUE(TheMap().EnterScene("edge", ""));
    EXPECT_EQ(Grid().Cells()[1], 0) << "picture 257 names no cell (257 & 255 is 1)";
    // The piece whose cell lies left of the map is not marked; the nWalk 7 piece
    // is drawn, clipped at the map's edge.
    for (int tx = 0; tx < 10; ++tx)
        EXPECT_NE(Grid().Cells()[10 + tx], 1) << tx;
    EXPECT_EQ(BackgroundAt(5, 32 + 2), 0xFF7A2A1Eu) << "the door's right half";
}

TEST_F(MapLoadTest, TitlePlatesAreReadUpToFour)
{
    EXPECT_NE(TheMap().titlePlates[3].picture.Pixels(), nullptr);
    EXPECT_EQ(TheMap().titlePlates[0].initX, 48);
    std::string titles = "nNum 6\r\n";
    for (int i = 0; i < 6; ++i)
        titles += "name title" + std::to_string(i % 2) + ".png\r\ninitx " + std::to_string(i) +
                  "\r\ninity 1\r\nnPointX 2\r\nnPointY 3\r\n";
    WriteFile("GameData/MapTitle/Title.txt", titles);
    Map six;
    EXPECT_EQ(six.titlePlates[3].initX, 3);
    EXPECT_NE(six.titlePlates[3].picture.Pixels(), nullptr);
    WriteFile("GameData/MapTitle/Title.txt", "nNum 2\r\nname title0.png\r\ninitx 1\r\ninity 1\r\nnPointX 0\r\nnPointY 0\r\n"
                                             "name missing.png\r\ninitx 1\r\ninity 1\r\nnPointX 0\r\nnPointY 0\r\n");
    Map two;
    EXPECT_NE(two.titlePlates[0].picture.Pixels(), nullptr);
    EXPECT_EQ(two.titlePlates[1].picture.Pixels(), nullptr);
    EXPECT_EQ(two.titlePlates[3].picture.Pixels(), nullptr);
}

TEST_F(MapLoadTest, AMapSmallerThanTheViewGetsANegativeCamera)
{
    EnterRoom("小屋", "小屋");
    EXPECT_EQ(TheMap().width * 16, 256);
    EXPECT_EQ(theEngine.cameraX, 256 - 384);
    EXPECT_EQ(theEngine.cameraY, 192 - 320);
    Frame();
    // The map sits at the view's bottom right, black around it.
    EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
    EXPECT_NE(Pixel(383 - 20, 319 - 20), 0xFF000000u);
}

TEST_F(MapLoadTest, ASecondEnterWhileBusyIsRefused)
{
    TheMap().busy = true;
    EXPECT_FALSE(TheMap().EnterScene("无人岛", ""));
    TheMap().busy = false;
    EXPECT_TRUE(TheMap().EnterScene("无人岛", ""));
}

TEST_F(MapLoadTest, FrameDelayZeroAnimatesEveryTenthClockValue)
{
    ASSERT_TRUE(TheMap().EnterScene("扬州客店", ""));
    const auto& records = TheMap().localAnimations->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].frameDelay, 3);
    EXPECT_EQ(records[1].frameDelay, 10);
    EXPECT_EQ(records[1].x, 544);
}

} // namespace

}  // namespace kestrin
