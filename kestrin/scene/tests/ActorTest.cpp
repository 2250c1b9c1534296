// Actors, the avatar's walk and the actor manager on the generated maps.
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ModelSet.h"
#include "kestrin/scene/NpcActor.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/scene/tests/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace kestrin {

inline std::ostream& operator<<(std::ostream& out, const TilePoint& p)
{
    return out << "(" << p.x << "," << p.y << ")";
}

namespace {

class ActorTest : public SceneFixture {
protected:
    ActorManager& Actors() { return *ActorManager::Current(); }
    MainCharacter& Avatar() { return *theEngine.mainCharacter; }
    // An open field: the stand-by grass map.
    void EnterOpenRoom() { EnterRoom("扬州草地1", "草地"); }
};

TEST_F(ActorTest, ThrottledWorkRunsOncePerClockValueOnMultiples)
{
    NpcActor a;
    struct Step {
        int clock;
        bool skip;
    } steps[] = {{9, false}, {10, true}, {11, true}, {12, false}, {12, true}, {0, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.clock);
        theEngine.AnimationClock = s.clock;
        EXPECT_EQ(a.EveryNthFrame(3), s.skip);
    }
    theEngine.AnimationClock = 7;
    EXPECT_FALSE(a.EveryNthFrame(0)); // n <= 0 counts as 1
}

TEST_F(ActorTest, FramesFollowTheModelTableAndZeroRowsCountAsOne)
{
    EnterOpenRoom();
    const ModelSet& models = *ModelSet::Current();
    ASSERT_GE(models.RecordCount(), 2);
    NpcActor a;
    a.modelId = 1;
    a.direction = 2;
    a.frameCounter = 20;
    a.state = Actor::kWalk; // walk: first 8, 4 a direction, 4 steps a frame
    EXPECT_EQ(a.Frame(models), 8 + (20 / 4) % 4 + 4 * 2);
    a.state = Actor::kStand; // stand: first 0, 2 a direction, 8 steps a frame
    EXPECT_EQ(a.Frame(models), 0 + (20 / 8) % 2 + 2 * 2);
    a.state = 9;
    EXPECT_EQ(a.Frame(models), 0);
    a.modelId = 60; // no table row: nothing to draw
    EXPECT_EQ(a.Frame(models), -1);

    // A model whose inf.txt rows hold zeros.
    WriteFile("GameData/Model/man/inf.txt", "stand 3,0,0\r\nwalk 0,0,0\r\nfaint 0,0,0\r\nsleep 0,0,0\r\nsit 0,0,0\r\n");
    ModelSet zero;
    ASSERT_TRUE(zero.LoadInfoTable("GameData\\Model\\model.txt"));
    a.modelId = 0;
    a.state = Actor::kStand;
    a.direction = 1;
    a.frameCounter = 57;
    EXPECT_EQ(a.Frame(zero), 3 + 0 + 1 * 1);
}

TEST_F(ActorTest, NewPersonsStartBesideTheStandardPointAndWanderOff)
{
    EnterOpenRoom();
    int32_t sx = 0, sy = 0;
    ASSERT_TRUE(TheMap().StandardPoint(sx, sy));
    host.AddPerson(20, "路人甲", 60);
    host.AddPerson(21, "路人乙", 1, true);
    Actors().AddNpc(20);
    Actors().AddNpc(21);
    Actors().AddNpc(20); // a second report of the same person is dropped
    ASSERT_EQ(Actors().Actors().size(), 3u);
    const Actor* a = Actors().FindActor(20);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->modelId, 0) << "an icon above 54 shows model 0";
    EXPECT_EQ(a->name, "路人甲");
    EXPECT_EQ(a->state, Actor::kStand);
    EXPECT_TRUE(Actors().FindActor(21)->isUser);
    // One pixel a step: a walk that got away stopped at 101 pixels on one axis;
    // otherwise it took all 500 steps and stayed within 100.
    for (const Actor* p : {Actors().FindActor(20), Actors().FindActor(21)}) {
        const int far = std::max(std::abs(p->x - (sx + 32)), std::abs(p->y - (sy + 32)));
        EXPECT_TRUE(far == 101 || far <= 100) << far;
        EXPECT_NE(p->x * 10000 + p->y, (sx + 32) * 10000 + sy + 32) << "it moved";
    }
    EXPECT_EQ(Actors().FindActor(20)->boxLeft, -10) << "the model's collision box";
}

TEST_F(ActorTest, StandingOnAnotherStartsAWalkButNotOnTheAvatar)
{
    EnterOpenRoom();
    host.AddPerson(30, "甲", 0);
    host.AddPerson(31, "乙", 0);
    Actors().AddNpc(30);
    Actors().AddNpc(31);
    Actor* a = Actors().FindActor(30);
    Actor* b = Actors().FindActor(31);
    a->x = b->x = 200;
    a->y = b->y = 200;
    a->state = b->state = Actor::kStand;
    a->OnStand();
    EXPECT_EQ(a->state, Actor::kWalk);
    a->state = Actor::kStand;
    b->x = 400;
    Avatar().x = 200;
    Avatar().y = 210;
    a->OnStand();
    EXPECT_EQ(a->state, Actor::kStand);
}

TEST_F(ActorTest, AvatarStepsAlongTheLongerAxisVerticalOnTies)
{
    EnterOpenRoom();
    MainCharacter& m = Avatar();
    m.path.clear();
    m.x = 20;
    m.y = 20;
    m.SetStepTarget(24, 30);
    theEngine.RunMode = 0;
    const std::pair<int, int> expected[] = {{20, 22}, {20, 24}, {20, 26}, {20, 28}, {22, 28}, {22, 30}, {24, 30}};
    for (const auto& [x, y] : expected) {
        m.OnWalk();
        EXPECT_EQ(m.x, x);
        EXPECT_EQ(m.y, y);
    }
    EXPECT_EQ(m.direction, 1);
    m.OnWalk(); // reached with an empty path: stands
    EXPECT_EQ(m.state, Actor::kStand);

    theEngine.RunMode = 1;
    m.state = Actor::kWalk;
    m.SetStepTarget(27, 30);
    m.OnWalk(); // 2 then 1 pixel
    EXPECT_EQ(m.x, 27);
}

TEST_F(ActorTest, AvatarMovesEveryClockValueAndAnimatesEverySecond)
{
    EnterOpenRoom();
    MainCharacter& m = Avatar();
    theEngine.RunMode = 0;
    m.x = 100;
    m.y = 100;
    m.state = Actor::kWalk;
    m.SetStepTarget(140, 100);
    m.frameCounter = 0;
    for (int clock = 1; clock <= 6; ++clock) {
        theEngine.AnimationClock = clock;
        m.Tick();
        m.Tick(); // the same clock value: nothing more
    }
    EXPECT_EQ(m.x, 112);
    EXPECT_EQ(m.frameCounter, 3);
}

TEST_F(ActorTest, ClicksPickTheGoalTile)
{
    // 无人岛: water border (blocked), a hut whose wall cells block.
    EnterRoom("无人岛", "岛");
    MainCharacter& m = Avatar();
    const ObstacleGrid& grid = *ObstacleGrid::Current();
    theEngine.cameraX = theEngine.cameraY = 0;

    // On its own tile: a one-tile path to the tile's centre.
    m.x = 100;
    m.y = 100;
    m.WalkTo(100, 100);
    EXPECT_TRUE(m.path.empty());
    EXPECT_EQ(m.stepTargetX, 6 * 16 + 8);
    EXPECT_EQ(m.stepTargetY, 6 * 16 + 8);

    // Tile column 0 counts as blocked: the goal moves to the nearest free tile.
    m.WalkTo(5, 100);
    ASSERT_FALSE(m.path.empty());
    EXPECT_EQ(m.path.back(), (TilePoint{1, 6}));

    // A blocked goal whose tiles above and to the right are free: the one above.
    // A hut wall cell: walls left and right, its roof above and grass below are free.
    const int bx = (160 + 16) / 16, by = (112 + 16) / 16;
    ASSERT_FALSE(grid.IsWalkable(bx * 16, by * 16));
    ASSERT_FALSE(grid.IsWalkable((bx + 1) * 16, by * 16));
    ASSERT_TRUE(grid.IsWalkable(bx * 16, (by - 1) * 16));
    ASSERT_TRUE(grid.IsWalkable(bx * 16, (by + 1) * 16));
    m.x = 40;
    m.y = 200;
    m.WalkTo(bx * 16 + 4, by * 16 + 4);
    ASSERT_FALSE(m.path.empty());
    EXPECT_EQ(m.path.back(), (TilePoint{bx, by - 1})) << "the row above is scanned first";
}

TEST_F(ActorTest, NoPathGivesTheStraightWalkXFirst)
{
    // A map all water but the avatar's tile: every goal is walled in.
    WriteFile("GameData/map/pond/back.map", BackMap(20, 20, 1, 2));
    TheMap().EnterScene("pond", "");
    host.AddPerson(1, "me", 0, true);
    Actors().AddNpc(1);
    ASSERT_TRUE(Actors().SetMainCharacter(1, 40, 40));
    MainCharacter& m = Avatar();
    theEngine.cameraX = theEngine.cameraY = 0;
    m.WalkTo(5 * 16 + 3, 4 * 16 + 3);
    // From tile (2, 2) to (5, 4): (3,2) taken as the first step, then (4,2) (5,2) (5,3) (5,4).
    EXPECT_EQ(m.stepTargetX, 3 * 16 + 8);
    EXPECT_EQ(std::vector<TilePoint>(m.path.begin(), m.path.end()),
              (std::vector<TilePoint>{{4, 2}, {5, 2}, {5, 3}, {5, 4}}));
}

TEST_F(ActorTest, HitTestHighlightsAndTheAvatarBecomesTheMainCharacter)
{
    EnterOpenRoom();
    EXPECT_FALSE(Actors().SetMainCharacter(999, 10, 10)) << "no actor for that object";
    EXPECT_EQ(theEngine.mainCharacter, nullptr);
    EnterOpenRoom();
    host.AddPerson(40, "甲", 1);
    Actors().AddNpc(40);
    Actor* a = Actors().FindActor(40);
    a->x = 300;
    a->y = 200;
    EXPECT_EQ(Actors().HitTest(300 + 15, 200 - 32), a);
    EXPECT_EQ(a->kind, Actor::kHighlighted);
    EXPECT_EQ(Actors().HitTest(300 + 16, 199), nullptr);
    EXPECT_EQ(Actors().HitTest(300, 200), nullptr) << "the foot row is outside the box";
    Actors().ClearHighlight(40);
    EXPECT_EQ(a->kind, Actor::kHighlighted);
    Actors().ClearHighlight(0);
    EXPECT_EQ(a->kind, Actor::kOrdinary);
    EXPECT_EQ(Avatar().kind, Actor::kAvatar);
}

TEST_F(ActorTest, DrawsByDepthWithNameColours)
{
    EnterOpenRoom();
    host.objects[1].ints["max_hp"] = 100;
    host.objects[1].ints["hp"] = 25;
    host.AddPerson(50, "后面", 0);
    host.AddPerson(51, "前面", 1, true);
    host.AddPerson(52, "高亮", 0);
    Actors().AddNpc(50);
    Actors().AddNpc(51);
    Actors().AddNpc(52);
    Avatar().x = 150;
    Avatar().y = 150;
    auto place = [&](int id, int x, int y) {
        Actor* a = Actors().FindActor(id);
        a->x = x;
        a->y = y;
        a->state = Actor::kStand;
    };
    place(50, 100, 100);
    place(51, 200, 140);
    place(52, 260, 120);
    Actors().FindActor(52)->kind = Actor::kHighlighted;
    theEngine.cameraX = theEngine.cameraY = 0;
    host.mouseKnown = true;
    host.mouseX = 200;
    host.mouseY = 130; // over 前面
    now = 180 * 7; // an odd blink phase
    std::vector<uint32_t> pixels(384 * 320, 0);
    Actors().DrawAll(pixels.data(), 384, &canvas);
    ASSERT_EQ(canvas.texts.size(), 4u);
    EXPECT_EQ(canvas.texts[0].text, "后面");
    EXPECT_EQ(canvas.texts[1].text, "高亮");
    EXPECT_EQ(canvas.texts[2].text, "前面");
    EXPECT_EQ(canvas.texts[3].text, "player");
    auto colour = [&](const std::string& name) {
        const CanvasColor c = canvas.TextsOf(name).at(0).colour;
        return std::vector<int>{c.red, c.green, c.blue};
    };
    EXPECT_EQ(colour("前面"), (std::vector<int>{255, 200, 80})) << "hovered";
    EXPECT_EQ(theEngine.hoveredObjectId, 51);
    EXPECT_EQ(colour("后面"), (std::vector<int>{212, 217, 248}));
    EXPECT_EQ(colour("player"), (std::vector<int>{255, 80, 60})) << "25 % of max_hp blinks";
    EXPECT_EQ(canvas.Count('E'), 1) << "the hover highlights 前面 in place of 高亮";
    // Labels stand just above the sprite: 64 pixels high frames.
    const RecordingCanvas::Text label = canvas.TextsOf("后面").at(0);
    EXPECT_EQ(label.rect.top, 100 - 12 - 64);
    EXPECT_EQ(label.rect.left, 100 - 24 / 2);

    host.objects[1].ints["hp"] = 26;
    canvas.Clear();
    Actors().DrawAll(pixels.data(), 384, &canvas);
    EXPECT_EQ(colour("player"), (std::vector<int>{255, 236, 140}));
}

TEST_F(ActorTest, AModelWithoutASheetOrTableIsNotDrawn)
{
    EnterOpenRoom();
    host.AddPerson(60, "怪", 1);
    Actors().AddNpc(60);
    Actor* a = Actors().FindActor(60);
    a->x = 200;
    a->y = 200;
    a->modelId = 77; // an icon changed by the server without a range check
    std::vector<uint32_t> pixels(384 * 320, 0xFF000000u);
    Actors().DrawAll(pixels.data(), 384, &canvas);
    EXPECT_TRUE(canvas.TextsOf("怪").empty());
}

} // namespace

}  // namespace kestrin
