// The room's exits on the map, arrival, clicks, hover, keys and scene sounds.
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/scene/SceneSound.h"
#include "kestrin/view/XBitmap.h"
#include "kestrin/scene/tests/SceneFixture.h"

#include <gtest/gtest.h>

namespace kestrin {

namespace {

class MapInputTest : public SceneFixture {
protected:
    const MapEntry* Entry(const std::string& name)
    {
        for (const MapEntry& m : TheMap().entries)
            if (m.name == name)
                return &m;
        return nullptr;
    }
    MainCharacter& Avatar() { return *theEngine.mainCharacter; }
    // The view point of an entry's centre.
    std::pair<int, int> ViewPointOf(const MapEntry& m)
    {
        return {m.CentreX() - theEngine.cameraX, m.CentreY() - theEngine.cameraY};
    }
    // Frames until the scene sent a line or the limit ran out.
    void FramesUntilSent(std::size_t lines, int limit)
    {
        for (int i = 0; i < limit && host.lines.size() < lines; ++i)
            Frame();
    }
};

TEST_F(MapInputTest, ServerExitsGetSidesFromTheirDirection)
{
    // 扬州客店: 640 x 384 pixels, one entry "out" on the left side.
    host.AddExit("a", "", "northeast");
    host.AddExit("b", "", "neutral");      // holds "ne": right
    host.AddExit("c", "", "SouthWest");
    host.AddExit("d", "", "u");
    host.AddExit("e", "", "往东走");        // a GBK direction
    host.AddExit("f", "", "\xC4\xCF\xB1\xB1"); // 南 across... as whole characters: 南, 北 -> bottom
    host.AddExit("g", "", "xyz");           // no keyword: by the count of entries
    TheMap().EnterScene("扬州客店", "");
    TheMap().MatchExits();
    EXPECT_FALSE(TheMap().exitsUnmatched);
    const int W = 640, H = 384;
    struct Want {
        const char* id;
        int x, y; // centre
    } want[] = {
        {"a", W - 64, H / 2 - 52}, {"b", W - 64, H / 2}, {"c", 64, H / 2}, {"d", W / 2 - 52, 56},
        {"e", W - 64, H / 2 + 52}, {"f", W / 2 - 52, H - 60},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(w.id);
        const MapEntry* m = Entry(w.id);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->synthesised);
        EXPECT_EQ(m->CentreX(), w.x);
        EXPECT_EQ(m->CentreY(), w.y);
        EXPECT_EQ(m->w, 56);
        EXPECT_EQ(m->h, 40);
        EXPECT_EQ(m->label, w.id) << "no name: the id is the label";
    }
    // "c" was the second left entry after "out"; "g": counts 1+3+1+2 = 7 -> left.
    ASSERT_NE(Entry("g"), nullptr);
    EXPECT_EQ(Entry("g")->CentreX(), 64);
    EXPECT_EQ(Entry("g")->CentreY(), H / 2 + 52);
}

TEST_F(MapInputTest, ThreeTopExitsSpreadAndABlockedPointMovesInward)
{
    for (const char* id : {"n1", "n2", "n3"})
        host.AddExit(id, std::string("北") + id, "north");
    host.AddExit("s1", "", "south");
    // The stand-by map 华山山洞: 384 x 320 with a wall border; its bottom point
    // at y 260 lies on open floor, so block that cell to push it inward.
    TheMap().EnterScene("扬州客店", "");
    TheMap().MatchExits();
    EXPECT_EQ(Entry("n1")->CentreX(), 268);
    EXPECT_EQ(Entry("n2")->CentreX(), 320);
    EXPECT_EQ(Entry("n3")->CentreX(), 372);
    EXPECT_EQ(Entry("n1")->CentreY(), 56);
    EXPECT_EQ(Entry("n2")->label, "北n2");
    EXPECT_EQ(Entry("n2")->arrivalX, 320);

    ObstacleGrid& grid = *ObstacleGrid::Current();
    // The bottom point (268, 324): rows 20 and 19 of its column blocked.
    grid.Block(268 / 16, 20);
    grid.Block(268 / 16, 19);
    TheMap().exitsUnmatched = true;
    host.exits.back().id = "s2"; // "s1" is stale now and goes
    TheMap().MatchExits();
    EXPECT_EQ(Entry("s1"), nullptr);
    ASSERT_NE(Entry("s2"), nullptr);
    EXPECT_TRUE(grid.IsWalkable(Entry("s2")->CentreX(), Entry("s2")->CentreY()));
    EXPECT_EQ(Entry("s2")->CentreX(), 268);
    EXPECT_EQ(Entry("s2")->CentreY(), 300) << "six steps of 4 up from 324";
}

TEST_F(MapInputTest, AMapEntryNamedLikeAnExitTakesItsId)
{
    host.AddExit("kezhan", "客栈", "north");
    host.AddExit("north", "北门", "north");
    TheMap().EnterScene("扬州大街", "");
    TheMap().MatchExits();
    EXPECT_EQ(Entry("客栈"), nullptr);
    ASSERT_NE(Entry("kezhan"), nullptr);
    EXPECT_FALSE(Entry("kezhan")->synthesised);
    EXPECT_EQ(Entry("kezhan")->label, "客栈");
    EXPECT_EQ(Entry("north")->label, "北门");
}

// The whole input path: the room arrives, the scene reports the arrival, the
// player clicks an exit, the avatar walks there and the scene sends the exit.
TEST_F(MapInputTest, AClickOnAnExitWalksThereAndSendsGo)
{
    host.AddExit("north", "北门", "north");
    host.AddExit("east", "东门", "east");
    host.AddExit("kezhan", "客栈", "");
    host.AddPerson(1, "player", 0, true);
    Map& map = TheMap();
    map.EnterScene("扬州大街", "扬州大街");
    map.MatchExits();
    map.SetArrivalHints("kezhan", "", "");
    ActorManager::Current()->AddNpc(1);
    ASSERT_TRUE(ActorManager::Current()->SetMainCharacter(1, 100, 180));
    map.FollowAvatar();
    Frame();
    ASSERT_EQ(host.lines.size(), 1u);
    // The inn's door entry (184, 240, 32, 16): its centre rounded to even.
    EXPECT_EQ(host.lines[0], "loc 0 200 248");
    EXPECT_EQ(Avatar().x, 200);
    EXPECT_EQ(Avatar().y, 248);
    Frames(5);
    EXPECT_EQ(host.lines.size(), 1u) << "the arrival is reported once";

    const MapEntry* east = Entry("east");
    ASSERT_NE(east, nullptr);
    // A walk along the road, then a click on the exit in view.
    map.OnLButtonDown(300, 320 - theEngine.cameraY);
    Frames(150);
    EXPECT_EQ(Avatar().state, Actor::kStand);
    EXPECT_GT(Avatar().x, 280);
    Avatar().x = 900;
    map.FollowAvatar();
    const auto [vx, vy] = ViewPointOf(*east);
    ASSERT_TRUE(vx >= 0 && vx < 384 && vy >= 0 && vy < 320) << vx << "," << vy;
    map.OnLButtonDown(vx, vy);
    EXPECT_TRUE(map.walkToExit);
    EXPECT_EQ(map.targetExitName, "east");
    EXPECT_EQ(Avatar().state, Actor::kWalk);
    EXPECT_EQ(host.effects.back(), 2) << "the click sound";
    FramesUntilSent(2, 600);
    ASSERT_EQ(host.lines.size(), 2u);
    EXPECT_EQ(host.lines[1], "go 0 east");
    EXPECT_FALSE(map.walkToExit);
    EXPECT_TRUE(map.targetExitName.empty());
    Frames(3);
    EXPECT_EQ(host.lines.size(), 2u) << "go is sent once";
}

// A click that walks the avatar leaves a pending arrival pending: the next
// frame still finds the arrival point and reports it.
TEST_F(MapInputTest, AWalkClickKeepsThePendingArrival)
{
    host.AddExit("kezhan", "客栈", "");
    host.AddPerson(1, "player", 0, true);
    Map& map = TheMap();
    map.EnterScene("扬州大街", "扬州大街");
    map.SetArrivalHints("kezhan", "", ""); // the map's entry takes the id when matched
    ActorManager::Current()->AddNpc(1);
    ASSERT_TRUE(ActorManager::Current()->SetMainCharacter(1, 100, 180));
    map.FollowAvatar();
    ASSERT_TRUE(map.arrivalPending);
    map.OnLButtonDown(150, 150); // before the frame that matches the exits
    EXPECT_EQ(Avatar().state, Actor::kWalk);
    EXPECT_TRUE(map.arrivalPending);
    Frame();
    EXPECT_FALSE(map.arrivalPending);
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0], "loc 0 200 248");
}

TEST_F(MapInputTest, AClickWhileFaintedArmsNothing)
{
    host.AddExit("north", "北门", "north");
    EnterRoom("扬州大街", "街");
    Avatar().state = Actor::kFaint;
    const auto [vx, vy] = ViewPointOf(*Entry("north"));
    TheMap().OnLButtonDown(vx, std::max(vy, 0));
    EXPECT_FALSE(TheMap().walkToExit);
    EXPECT_TRUE(TheMap().targetExitName.empty());
    EXPECT_TRUE(host.selections.empty());
    Avatar().state = Actor::kStand;
    Frames(400);
    EXPECT_TRUE(host.lines.empty()) << "standing up later sends nothing";
}

TEST_F(MapInputTest, AnArrivalThatMatchesNothingEndsWithoutLooping)
{
    host.AddExit("north", "北门", "north");
    EnterRoom("扬州大街", "街");
    TheMap().SetArrivalHints("nowhere", "gone", "");
    int32_t x = 7, y = 9;
    EXPECT_FALSE(TheMap().ResolveArrivalPoint(x, y));
    EXPECT_FALSE(TheMap().FindEntryPoint("nowhere", x, y));
    EXPECT_EQ(x, 512) << "the stand-by point";
    EXPECT_EQ(y, 312);
    Frames(3);
    EXPECT_FALSE(TheMap().arrivalPending);
    // An exit list that changes later moves nobody and reports nothing.
    const int32_t ax = Avatar().x, ay = Avatar().y;
    host.AddExit("gone", "", "west");
    TheMap().exitsUnmatched = true;
    TheMap().MatchExits();
    x = ax, y = ay;
    EXPECT_FALSE(TheMap().ResolveArrivalPoint(x, y));
    Frames(3);
    EXPECT_TRUE(host.lines.empty());
    EXPECT_EQ(Avatar().x, ax);
    EXPECT_EQ(Avatar().y, ay);
}

TEST_F(MapInputTest, ArrivalCandidatesComeFromThePreviousRoom)
{
    // Coming from the room "yangzhou" through the exit whose id is the map's "west".
    host.AddExit("west", "yangzhou", "west");
    EnterRoom("扬州大街", "街");
    TheMap().MatchExits();
    TheMap().SetArrivalHints("", "yangzhou", "扬州");
    int32_t x = 0, y = 0;
    ASSERT_TRUE(TheMap().ResolveArrivalPoint(x, y));
    EXPECT_EQ(x, (16 + 12) / 2 * 2);
    EXPECT_EQ(y, 320);
    EXPECT_FALSE(TheMap().arrivalPending);
    // A point-only entry answers with its arrival point.
    EXPECT_TRUE(TheMap().FindEntryPoint("North", x, y)) << "names compare without ASCII case";
}

TEST_F(MapInputTest, ABlockingWindowTurnsAClickIntoANotice)
{
    EnterRoom("扬州大街", "街");
    host.blocking = true;
    const int32_t ax = Avatar().x;
    TheMap().OnLButtonDown(10, 10);
    EXPECT_EQ(TheMap().noticeText, "请先关闭窗口");
    EXPECT_EQ(TheMap().noticeExpiry, now + 1200);
    EXPECT_EQ(host.popupsHidden, 1);
    Frames(10);
    EXPECT_EQ(Avatar().x, ax);
    EXPECT_GE(canvas.TextsOf("请先关闭窗口").size(), 1u);
    now += 2000;
    Frame();
    EXPECT_EQ(TheMap().noticeExpiry, 0u);
}

TEST_F(MapInputTest, ClicksSelectActorsObjectsTheAvatarOrNothing)
{
    EnterRoom("扬州大街", "街");
    host.AddPerson(70, "店小二", 1);
    ActorManager::Current()->AddNpc(70);
    Actor* npc = ActorManager::Current()->FindActor(70);
    npc->x = Avatar().x + 64;
    npc->y = Avatar().y;
    npc->state = Actor::kWalk;
    const int32_t cx = theEngine.cameraX, cy = theEngine.cameraY;
    TheMap().SelectAt(npc->x - cx, npc->y - 10 - cy);
    EXPECT_EQ(host.selected, 70);
    EXPECT_EQ(npc->state, Actor::kStand);
    EXPECT_EQ(npc->direction, 3) << "turned toward the player";
    EXPECT_EQ(npc->kind, Actor::kHighlighted);
    TheMap().SelectAt(Avatar().x - cx, Avatar().y - 10 - cy);
    EXPECT_EQ(host.selected, 1);
    EXPECT_EQ(npc->kind, Actor::kOrdinary);
    host.objects[80].ints["icon"] = 1;
    host.objects[80].strings["name"] = "擂台";
    Layer().AddObject(80);
    const GroundObject* o = Layer().FindObject(80);
    TheMap().SelectAt(o->x + 5 - cx, o->y + 5 - cy);
    EXPECT_EQ(host.selected, 80);
    TheMap().SelectAt(5, 5);
    EXPECT_EQ(host.selected, 0);
    theEngine.FightMode = 1;
    TheMap().SelectAt(npc->x - cx, npc->y - 10 - cy);
    EXPECT_EQ(host.selected, 0);
    theEngine.FightMode = 0;
    TheMap().OnRButtonUp(npc->x - cx, npc->y - 10 - cy);
    EXPECT_EQ(host.selected, 70);
    EXPECT_EQ(host.menusOpened, 1);
}

TEST_F(MapInputTest, TheHoveredExitShowsItsPlateAndLabelAtTheMouse)
{
    host.AddExit("north", "北门大街北门大街北门", "north");
    EnterRoom("扬州大街", "街");
    Avatar().y = 100;
    TheMap().FollowAvatar();
    Frame();
    const MapEntry* north = Entry("north");
    const auto [vx, vy] = ViewPointOf(*north);
    canvas.Clear();
    host.mouseKnown = true;
    host.mouseX = vx;
    host.mouseY = std::max(vy, 0) + 2;
    Frame();
    EXPECT_EQ(TheMap().hoveredExitName, "north");
    EXPECT_EQ(TheMap().hoverLabel, "北门大街北门大") << "cut to 14 bytes";
    const auto labels = canvas.TextsOf("北门大街北门大");
    ASSERT_EQ(labels.size(), 1u) << "drawn once, by the hover and not by the exit list";
    EXPECT_EQ((labels[0].rect.left + labels[0].rect.right) / 2, host.mouseX);
    EXPECT_EQ(TheMap().hoverWidth, 14 * 6) << "measured once and kept";
    host.mouseX = 380;
    host.mouseY = 300;
    Frame();
    EXPECT_TRUE(TheMap().hoveredExitName.empty());
    EXPECT_EQ(TheMap().hoverWidth, -1);
}

TEST_F(MapInputTest, ExitPlatesScaleWithDistance)
{
    // A plate that is all one colour, so blended pixels are easy to find.
    XBitmap red;
    ASSERT_TRUE(red.Create(100, 40));
    std::fill(red.Pixels(), red.Pixels() + 100 * 40, 0xFFFF0000u);
    red.Pixels()[0] = 0xFF0000F8u;
    std::vector<uint32_t> pixels(384 * 320, 0xFF000000u);
    Map::BlendScaled(red, 10, 10, 128, pixels.data(), 384, 50);
    EXPECT_EQ(pixels[10 * 384 + 10], 0xFF000000u) << "the key is left out";
    EXPECT_EQ(pixels[11 * 384 + 11], 0xFF7F0000u) << "255 * 128 / 256";
    EXPECT_EQ(pixels[29 * 384 + 59], 0xFF7F0000u);
    EXPECT_EQ(pixels[30 * 384 + 60], 0xFF000000u) << "50 % of 100 x 40";
    std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
    Map::BlendScaled(red, 370, 300, 256, pixels.data(), 384, 10); // held at 25 %
    EXPECT_EQ(pixels[309 * 384 + 383], 0xFFFF0000u);
    EXPECT_EQ(pixels[310 * 384 + 370], 0xFF000000u);

    host.AddExit("north", "北门大街北门", "north");
    host.AddExit("east", "东门大街东门", "east");
    EnterRoom("扬州大街", "街");
    // Near the north exit (within 200 pixels), far from the east one.
    Avatar().x = 512;
    Avatar().y = 200;
    TheMap().FollowAvatar();
    Frame();
    EXPECT_EQ(canvas.TextsOf("北门大街北").size(), 1u) << "10 bytes near";
    Avatar().x = 780; // 216 pixels from the east exit, which is just in view
    Avatar().y = 320;
    TheMap().FollowAvatar();
    canvas.Clear();
    Frame();
    EXPECT_EQ(canvas.TextsOf("东门大街").size(), 1u) << "8 bytes far";
}

TEST_F(MapInputTest, KeysAndCaption)
{
    host.roomName = "扬州大街";
    EnterRoom("扬州大街", "扬州大街");
    EXPECT_EQ(host.caption, "当前场景：扬州大街 <加速跑>");
    TheMap().OnKeyDown(Map::kF3);
    EXPECT_EQ(theEngine.RunMode, 0);
    EXPECT_EQ(host.caption, "当前场景：扬州大街 ");
    TheMap().OnKeyDown(Map::kF5);
    EXPECT_EQ(theEngine.ShowFps, 1);
    TheMap().OnKeyDown(Map::kF8);
    EXPECT_EQ(theEngine.SoundEffectsOn, 0);
    TheMap().OnKeyDown('A');
    TheMap().OnKeyUp(Map::kF3);
    EXPECT_EQ(theEngine.RunMode, 0);
}

TEST_F(MapInputTest, SceneSoundsAreSpacedAndFallBack)
{
    PlaySceneSound(1);
    now += 399;
    PlaySceneSound(1);
    now += 1;
    PlaySceneSound(1);
    EXPECT_EQ(host.effects, (std::vector<int>{3, 3}));
    host.effects.clear();
    for (int i = 0; i < 3; ++i) {
        now += 80;
        PlaySceneSound(0);
    }
    EXPECT_EQ(host.effects.size(), 3u);
    host.effects.clear();
    host.failingSlots = {4, 2};
    now += 1000;
    PlaySceneSound(2);
    EXPECT_EQ(host.effects, (std::vector<int>{4, 2, 0}));
    host.effects.clear();
    host.failingSlots = {5};
    PlaySceneSound(3);
    EXPECT_EQ(host.effects, (std::vector<int>{5, 1}));
    host.effects.clear();
    host.failingSlots.clear();
    now += 1000;
    NoteLevel(5);
    NoteLevel(6);
    now += 1000;
    NoteLevel(6);
    NoteLevel(-1);
    EXPECT_EQ(host.effects, (std::vector<int>{5}));
    theEngine.SoundEffectsOn = 0;
    NoteLevel(9);
    EXPECT_EQ(host.effects.size(), 1u);
}

TEST_F(MapInputTest, OverlayFrameScanlinesMarkerAndBanner)
{
    EnterRoom("扬州大街", "扬州大街");
    Frame();
    EXPECT_EQ(canvas.TextsOf("扬州大街").size(), 2u) << "the banner in black, then in gold";
    int lines = 0;
    for (const auto& s : canvas.shapes)
        lines += s.kind == 'F' && s.rect.bottom - s.rect.top == 1;
    EXPECT_EQ(lines, (320 + 2) / 3);
    Frames(4);
    EXPECT_EQ(TheMap().scanlineFrames, 0);
    canvas.Clear();
    TheMap().OnLButtonDown(200, 200);
    Frame();
    bool marker = false;
    for (const auto& s : canvas.shapes)
        marker |= s.kind == 'R' && s.colour.green == 255 && s.colour.red == 0;
    EXPECT_TRUE(marker);
    now += 3000;
    canvas.Clear();
    Frame();
    EXPECT_TRUE(canvas.TextsOf("扬州大街").empty());
    EXPECT_EQ(TheMap().bannerExpiry, 0u);
    EXPECT_EQ(TheMap().markerExpiry, 0u);
}

} // namespace

}  // namespace kestrin
