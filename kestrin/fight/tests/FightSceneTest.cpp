/*
 * Checks the fight scene without a window, drawing into a plain pixel buffer and a null canvas.
 * Two clocks drive it, both moved by hand: now, in milliseconds, for the banner, and the engine's
 * animation clock, which Frame steps, for poses. Much of the scene's work, such as starting queued
 * actions and ending the banner, happens while it draws, so tests call Frame before they look at
 * the result. Actions start their effects in the magic table held by the engine, so the fixture
 * installs one there first.
 */
#include "kestrin/view/EngineState.h"
#include "kestrin/fight/FightScene.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/fight/MagicTable.h"
#include "kestrin/view/NullCanvas.h"
#include "kestrin/view/DebugTrace.h"
#include "kestrin/fight/tests/FightWorld.h"
#include "platform/fs/ProgramFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
using namespace ::platform;

namespace {

// The generated fight data: models 0 and 1 (defense 0 2 6, attack 4 3 4, magic
// 10 2 5, faint 14 1 10), magic effects 0-4 and backgrounds for "city".
class FightSceneTest : public ::testing::Test {
protected:
    // The data folder is set before the two tables are loaded from it, and the engine is reset
    // before the magic table is put in. Objects 1 to 3 are known to the session from here on, but
    // they are no fighters until AddFighter.
    void SetUp() override
    {
        ProgramFolder::Override(SUITE_GAMEDATA_DIR);
        SetDebugTraceSink([this](const std::string& line) { traces.push_back(line); });
        ResetEngineState();
        SetFrameClock([this] { return now; });
        theEngine.magicTable = magic = new MagicTable;
        ASSERT_TRUE(magic->Load("GameData\\Fight\\Magic\\Magic.txt"));
        ASSERT_TRUE(scene.LoadInfoTable("GameData\\Fight\\model.txt"));
        world.Add(1, "我", 0, true, 80, 90, 100);
        world.Add(2, "店小二", 1, false, 20, 40, 100);
        world.Add(3, "强盗", 0, false, 50, 50, 50);
        world.MakePlayer(1, 30, 60);
    }
    void TearDown() override
    {
        // Deleted through the engine's pointer, so this comes before the reset.
        delete theEngine.magicTable;
        ResetEngineState();
        // The clock and the trace sink both capture this fixture, so they are taken out before it
        // is destroyed.
        SetFrameClock(nullptr);
        SetDebugTraceSink(nullptr);
        ProgramFolder::Override({});
    }
    // One clock step and one picture on a black buffer. The millisecond clock stays where it is; a
    // test that needs time to pass moves now itself.
    void Frame()
    {
        ++theEngine.AnimationClock;
        view.assign(384 * 320, 0);
        scene.Draw(view.data(), 384, &canvas);
    }
    // Frames until the fighters' ticks have moved on by n.
    void Ticks(int n)
    {
        // Fighter ticks move on every third clock step, so Ticks(4) draws 12 frames.
        for (int i = 0; i < 3 * n; ++i)
            Frame();
    }
    // Looks for the text anywhere in a line. Lines pile up over the whole test, so a match may
    // come from an earlier step.
    bool Traced(const std::string& text) const
    {
        for (const std::string& t : traces)
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The usual line-up: object 1 alone on side 0, then 2 and 3 on side 1 in that order, which
    // decides their places.
    void Fight()
    {
        ASSERT_TRUE(scene.EnterFight("city"));
        for (int id : {1, 2, 3})
            ASSERT_TRUE(scene.AddFighter(id));
        scene.PlaceFighter(1, 0);
        scene.PlaceFighter(2, 1);
        scene.PlaceFighter(3, 1);
    }

    uint32_t now = 100000;
    FightWorld world;
    // Built from the address of world, so it is declared after world and destroyed before it.
    FightScene scene{&world};
    MagicTable* magic = nullptr;
    NullCanvas canvas;
    std::vector<uint32_t> view;
    std::vector<std::string> traces;
};

TEST_F(FightSceneTest, TablesAndSheets)
{
    ASSERT_EQ(scene.Models().size(), 2u);
    const FightModelInfo& m = scene.Models()[1];
    EXPECT_EQ(m.id, 1);
    EXPECT_STREQ(m.path, "侠客");
    EXPECT_EQ(m.defense.firstFrame, 0);
    EXPECT_EQ(m.defense.framesPerCycle, 2);
    EXPECT_EQ(m.defense.ticksPerFrame, 6);
    EXPECT_EQ(m.attack.firstFrame, 4);
    EXPECT_EQ(m.magic.firstFrame, 10);
    EXPECT_EQ(m.faint.ticksPerFrame, 10);

    // A second scene, so the failed load is seen on empty tables and the fixture's scene keeps its
    // own.
    FightScene none(&world);
    EXPECT_FALSE(none.LoadInfoTable("GameData\\Fight\\missing.txt"));
    EXPECT_TRUE(Traced("Failed to load Fight Animated InfoTable: GameData\\Fight\\missing.txt"));
    EXPECT_TRUE(none.Models().empty());
}

TEST_F(FightSceneTest, EnteringAFight)
{
    // Set so that the check after the failed entry can tell that the flag was left alone.
    theEngine.InWorld = 1;
    // Neither 7 nor 8 is ever a fighter here, so nothing can use up this action and it shows what
    // entering a fight keeps.
    scene.QueueAction(7, 8, 1, 0);
    scene.ShowBanner("开战", 1600);
    Fight();
    EXPECT_EQ(theEngine.mapWidth, 384);
    EXPECT_EQ(theEngine.mapHeight, 320);
    EXPECT_EQ(scene.Background().Width(), 384);
    scene.AddDamageNumber(100, 200, 12);
    // Entered again without EndFight: fighters, both sides and damage numbers go, while the queue
    // and the banner stay.
    ASSERT_TRUE(scene.EnterFight("city"));
    EXPECT_TRUE(scene.Fighters().empty());
    EXPECT_TRUE(scene.Side(0).empty() && scene.Side(1).empty());
    EXPECT_EQ(scene.Damage(0).life, 0);
    EXPECT_EQ(scene.Actions().size(), 1u); // kept, as the banner is
    EXPECT_STREQ(scene.BannerText(), "开战");

    // No background: the world stays entered and the fight is set up all the same.
    Fight();
    // A value other than 0, so the camera's reset is visible even though the background fails to
    // load.
    theEngine.cameraX = 50;
    EXPECT_FALSE(scene.EnterFight("nowhere"));
    EXPECT_TRUE(Traced("Fail to load fight map"));
    EXPECT_EQ(theEngine.InWorld, 1);
    EXPECT_EQ(theEngine.cameraX, 0);
    EXPECT_TRUE(scene.Fighters().empty());
    EXPECT_TRUE(scene.AddFighter(2));
}

TEST_F(FightSceneTest, FightersAndTheirPlaces)
{
    // Two limits in one object: model 99 is not among the two loaded models and falls back to 0,
    // and the 40-letter name is cut to 31.
    world.Add(4, std::string(40, 'N'), 99, false, 1, 1, 1);
    Fight();
    ASSERT_TRUE(scene.AddFighter(4));
    EXPECT_FALSE(scene.AddFighter(4));  // one fighter per object
    EXPECT_FALSE(scene.AddFighter(77)); // unknown to the session
    const FightActor* f = scene.FindFighter(4);
    EXPECT_EQ(f->model, 0);
    EXPECT_EQ(std::string(f->name), std::string(31, 'N'));
    EXPECT_EQ(f->state, FightActor::kStanding);
    // A fighter that is added but not yet placed stands at (100, 200).
    EXPECT_EQ(f->x, 100);
    EXPECT_EQ(f->y, 200);
    EXPECT_TRUE(scene.FindFighter(1)->isUser);

    scene.PlaceFighter(4, 1);
    scene.PlaceFighter(4, 0); // placed already
    // Side 1 fills from the middle outwards: y 200 for the first, 230 for the second, 170 for the
    // third. Fighter 4 is third there, and the later call for side 0 doesn't move it.
    const struct {
        int id, x, y, direction;
    } places[] = {{1, 100, 200, 0}, {2, 284, 200, 1}, {3, 284, 230, 1}, {4, 284, 170, 1}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.id);
        const FightActor* a = scene.FindFighter(p.id);
        EXPECT_EQ(a->x, p.x);
        EXPECT_EQ(a->homeY, p.y);
        EXPECT_EQ(a->direction, p.direction);
    }
    ASSERT_EQ(scene.Side(1).size(), 3u);
    // Removal also frees the fighter's place in its side and leaves the other side as it was.
    scene.RemoveFighter(1);
    EXPECT_EQ(scene.FindFighter(1), nullptr);
    EXPECT_TRUE(scene.Side(0).empty());
    EXPECT_EQ(scene.Side(1).size(), 3u);
    scene.RemoveFighter(3);
    EXPECT_EQ(scene.Side(1).size(), 2u);
}

TEST_F(FightSceneTest, DamageNumbers)
{
    const struct {
        // Kind and life step up at 5000 and at 1000000, with values on both sides of each limit.
        // Negative values count as the lowest kind.
        int value, life, kind;
    } cases[] = {{4999, 42, 0}, {5000, 48, 1}, {999999, 48, 1}, {1000000, 56, 2}, {-1, 42, 0}, {-2, 42, 0}};
    int slot = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        scene.AddDamageNumber(100, 200, c.value);
        EXPECT_EQ(scene.Damage(slot).life, c.life);
        EXPECT_EQ(scene.Damage(slot).kind, c.kind);
        ++slot;
    }
    // A value of 0 takes no slot, so slot 6 is still free for the loop that fills the rest.
    scene.AddDamageNumber(100, 200, 0);
    EXPECT_EQ(scene.Damage(slot).life, 0);
    // Spread around the point: x by 14 in five places, y by 5 in four.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ((scene.Damage(i).x - 100) % 14, 0);
        EXPECT_LE(std::abs(scene.Damage(i).x - 100), 28);
        EXPECT_LE(200 - scene.Damage(i).y, 15);
    }
    // Each drawn frame costs a life; once all 24 live, the one closest to vanishing goes.
    Frame();
    // The frame has cost the first six numbers one life: slots 0, 4 and 5 are at 41, the others at
    // 47 or 55. The 18 added here start at 42, so those three are the closest to vanishing.
    while (slot < FightScene::kDamageSlots)
        scene.AddDamageNumber(10, 10, 7), ++slot;
    // Slots 0, 4 and 5 tie at 41 and the first of them, slot 0, is taken. With its new life of 56
    // it is out of the running, so the next number goes to slot 4.
    scene.AddDamageNumber(10, 10, 1000000);
    EXPECT_EQ(scene.Damage(0).value, 1000000);
    EXPECT_EQ(scene.Damage(0).life, 56);
    scene.AddDamageNumber(10, 10, 3);
    EXPECT_EQ(scene.Damage(4).value, 3); // the next oldest of life 41
    scene.ClearDamageNumbers();
    for (int i = 0; i < FightScene::kDamageSlots; ++i)
        EXPECT_EQ(scene.Damage(i).life, 0);
}

TEST_F(FightSceneTest, Banner)
{
    // Short times are raised to 2200 ms; 3000 is above that and is used as given.
    scene.ShowBanner("败阵", 1500);
    EXPECT_EQ(scene.BannerUntil(), now + 2200);
    scene.ShowBanner("得手", 3000);
    EXPECT_EQ(scene.BannerUntil(), now + 3000);
    // Empty and null texts are ignored and leave the current banner in place.
    scene.ShowBanner("", 3000);
    scene.ShowBanner(nullptr, 3000);
    EXPECT_STREQ(scene.BannerText(), "得手");
    // The banner buffer holds 48 bytes, so 47 letters and the closing zero fit.
    scene.ShowBanner(std::string(60, 'b').c_str(), 2500);
    EXPECT_EQ(std::string(scene.BannerText()), std::string(47, 'b'));
    // The banner lasts 2500 ms: still there at 2499, gone at 2500. The end time becomes 0 in the
    // drawing, so each check needs a frame first.
    now += 2499;
    Frame();
    EXPECT_NE(scene.BannerUntil(), 0u);
    now += 1;
    Frame();
    EXPECT_EQ(scene.BannerUntil(), 0u);
}

TEST_F(FightSceneTest, AnAttackPlaysOneCycleThenTheNextActionStarts)
{
    Fight();
    // Attack: 3 frames of 4 ticks, so standing again when the tick reaches 12.
    scene.QueueAction(2, 1, FightActor::kAttack, 0);
    scene.QueueAction(2, 3, FightActor::kAttack, 9);  // waits: the attacker is busy
    scene.QueueAction(99, 1, FightActor::kAttack, 0); // no such fighter: stays
    // One frame starts the first action and takes it off the queue; the other two stay.
    Frame();
    FightActor* a = scene.FindFighter(2);
    EXPECT_EQ(a->state, FightActor::kAttack);
    EXPECT_EQ(scene.Actions().size(), 2u);
    ASSERT_EQ(magic->Effects().size(), 1u);
    EXPECT_EQ(magic->Effects().front()->x, 100); // at the target's slot
    EXPECT_EQ(magic->Effects().front()->y, 200);
    // The tick is set by hand to reach the end of the cycle: 11 / 4 = 2 is the last frame, 12 / 4
    // = 3 is past it. FrameFor itself turns the fighter back to standing.
    a->tick = 11;
    EXPECT_EQ(scene.FrameFor(*a), 4 + 3 + 2); // direction 1, third frame
    EXPECT_EQ(a->state, FightActor::kAttack);
    a->tick = 12;
    scene.FrameFor(*a);
    EXPECT_EQ(a->state, FightActor::kStanding);
    // The attacker stands again, so its waiting action starts now and only the one for 99 is left.
    Frame();
    EXPECT_EQ(a->state, FightActor::kAttack);
    EXPECT_EQ(scene.Actions().size(), 1u);
    EXPECT_EQ(magic->Effects().size(), 1u); // kind 9 starts no effect

    // The fight ends: what was still queued goes with it, not into the next fight.
    scene.EndFight();
    EXPECT_TRUE(scene.Actions().empty());
    Fight();
    // With 99 now a fighter, the old action could start if it were still queued; standing after a
    // frame proves that it is gone.
    world.Add(99, "援兵", 0, false, 1, 1, 1);
    ASSERT_TRUE(scene.AddFighter(99));
    Frame();
    EXPECT_EQ(scene.FindFighter(99)->state, FightActor::kStanding);
}

TEST_F(FightSceneTest, PosesByState)
{
    Fight();
    FightActor* f = scene.FindFighter(3); // side 1, direction 1
    // Standing adds 2 frames for direction 1: tick 6 gives 0 + 2 + 1 = 3, and tick 12 wraps to 2.
    // Magic and faint have no such offset: 10 + 5 / 5 = 11, and the single faint frame stays 14.
    // The magic tick is kept below its cycle of 10, where the pose would end. An unknown state
    // such as 7 gives frame 0.
    const struct {
        int32_t state, tick, frame;
    } cases[] = {{FightActor::kStanding, 0, 2},  {FightActor::kStanding, 6, 3}, {FightActor::kStanding, 12, 2},
                 {FightActor::kMagic, 5, 11},    {FightActor::kFainted, 35, 14}, {7, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state * 100 + c.tick);
        f->SetState(c.state);
        f->tick = c.tick;
        EXPECT_EQ(scene.FrameFor(*f), c.frame);
    }
    // Ticks move once every third clock step.
    f->SetState(FightActor::kStanding);
    f->tick = 0;
    Ticks(4);
    EXPECT_EQ(f->GetTick(), 4);
}

TEST_F(FightSceneTest, ClicksSelectTheFighterUnderThePoint)
{
    Fight();
    int hidden = 0, menus = 0, groundAsked = 0;
    scene.hooks.hidePopup = [&] { ++hidden; };
    scene.hooks.openObjectMenu = [&] { ++menus; };
    // Counts its calls and returns an object id, so the test can tell whether the ground was asked
    // at all.
    scene.hooks.groundHitTest = [&](int32_t, int32_t) { return ++groundAsked, 55; };
    // One pixel above the standing point of fighter 2, at (284, 200), the lowest row that still
    // hits.
    scene.OnLButtonDown(284, 199);
    EXPECT_EQ(world.SelectedId(), 2);
    EXPECT_EQ(hidden, 1);
    scene.OnRButtonUp(100 + 15, 230 - 32); // id 3 stands at (284, 230): miss; id 1 at (100, 200)
    EXPECT_EQ(world.SelectedId(), 1);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(scene.HitTestFighter(84, 200), nullptr); // bottom edge left out
    EXPECT_EQ(scene.HitTestFighter(116, 190), nullptr); // right edge left out
    // A fighter under the point settles the click, so the ground is asked only after a miss.
    EXPECT_EQ(groundAsked, 0);
    scene.OnLButtonDown(5, 5);
    EXPECT_EQ(groundAsked, 1);
    // Two left clicks and one right click, yet only two calls: the right button opens the menu
    // without hiding the popup.
    EXPECT_EQ(hidden, 2);
}

} // namespace

namespace {

// Draws the two together, each alone and the empty field, then compares pixel by pixel to find
// which one is on top.
TEST_F(FightSceneTest, OfTwoOnOneLineTheLaterIsDrawnBehind)
{
    ASSERT_TRUE(scene.EnterFight("city"));
    ASSERT_TRUE(scene.AddFighter(1)); // model 0, both at (100, 200)
    ASSERT_TRUE(scene.AddFighter(2)); // model 1
    theEngine.AnimationClock = 1;     // no tick moves while drawing
    // Calls Draw directly instead of Frame, because Frame would step the clock and the poses could
    // differ between pictures.
    auto draw = [this] {
        std::vector<uint32_t> px(384 * 320, 0);
        scene.Draw(px.data(), 384, &canvas);
        return px;
    };
    const std::vector<uint32_t> both = draw();
    scene.RemoveFighter(2);
    const std::vector<uint32_t> first = draw();
    scene.RemoveFighter(1);
    ASSERT_TRUE(scene.AddFighter(2));
    const std::vector<uint32_t> second = draw();
    scene.RemoveFighter(2);
    const std::vector<uint32_t> none = draw();
    EXPECT_NE(first, second); // so the picture tells which one is on top
    int covered = 0;
    // Pixels where the first fighter differs from the empty field are its outline; each must look
    // the same with the second fighter present.
    for (std::size_t i = 0; i < both.size(); ++i)
        if (first[i] != none[i]) {
            ++covered;
            EXPECT_EQ(both[i], first[i]) << "pixel " << i;
        }
    // Makes sure that the loop compared a real figure and did not pass for want of pixels.
    EXPECT_GT(covered, 1000);
}

} // namespace

}  // namespace kestrin
