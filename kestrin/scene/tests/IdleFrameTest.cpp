// The frame driver over a real map: a frame showing nothing new is not drawn,
// while every step, animation, label, record and input still is.
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/tests/FakeView.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/LocalAnimations.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ModelSet.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/scene/tests/SceneFixture.h"
#include "kestrin/view/tests/TestPngFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace kestrin {

namespace {

class IdleFrameTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SessionStarted = 1;
        AppActive = 1;
        LastFrameTime = 0;
        theEngine.gameViewWindow = &window;
        theEngine.screen = new DDrawScreen;
        theEngine.screen->SetCanvasFactory(FakeCanvas::Factory(&texts));
        ASSERT_TRUE(theEngine.screen->Init());
    }
    void TearDown() override
    {
        SessionStarted = 0;
        theEngine.gameViewWindow = nullptr;
        SceneFixture::TearDown();
    }
    // The island with the player standing on it, the frames settled: still
    // but for the torch when it is kept.
    void EnterStillIsland(bool torch = false)
    {
        EnterRoom("无人岛", "岛");
        theEngine.InWorld = 1;
        // A standing figure breathes; this one stands in one frame.
        const_cast<AnimInfo*>(ModelSet::Current()->RecordAt(Avatar().modelId))->rows[Actor::kStand][1] = 1;
        ASSERT_EQ(TheMap().localAnimations->Records().size(), 1u);
        if (!torch)
            TheMap().localAnimations.reset();
        // Past the room's banner too.
        Ticks(150);
    }
    void Tick(bool everyFrameDrawn = false)
    {
        if (everyFrameDrawn)
            RedrawScene();
        now += 16;
        RenderIfDue(15);
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }
    int64_t Drawn() const { return theFrameCounters.framesDrawn; }
    int64_t Presented() const { return theEngine.screen->PresentCount(); }
    MainCharacter& Avatar() { return *theEngine.mainCharacter; }

    FakeWindow window;
    std::vector<std::string> texts;
};

TEST_F(IdleFrameTest, AStillSceneIsNeitherDrawnNorPresentedAgain)
{
    EnterStillIsland();
    const int64_t drawn = Drawn(), presented = Presented();
    const int clock = theEngine.AnimationClock;
    Ticks(600);
    EXPECT_EQ(Drawn(), drawn) << "a still scene was drawn again";
    EXPECT_EQ(Presented(), presented);
    EXPECT_EQ(theEngine.AnimationClock, clock + 600) << "the clock runs on";
    EXPECT_GE(theFrameCounters.framesSkipped, 600);
}

TEST_F(IdleFrameTest, AskedForAFrameIsDrawnThoughStill)
{
    EnterStillIsland();
    const int64_t drawn = Drawn();
    RedrawScene();
    Tick();
    EXPECT_EQ(Drawn(), drawn + 1);
    Ticks(5);
    EXPECT_EQ(Drawn(), drawn + 1);
}

TEST_F(IdleFrameTest, AWalkIsDrawnAndPresentedStepByStep)
{
    EnterStillIsland();
    const int64_t drawn = Drawn(), presented = Presented();
    const int32_t x0 = Avatar().x, y0 = Avatar().y;
    TheMap().OnLButtonDown(Avatar().x - theEngine.cameraX + 60, Avatar().y - theEngine.cameraY);
    ASSERT_EQ(Avatar().state, Actor::kWalk);
    Ticks(10);
    EXPECT_NE(std::make_pair(Avatar().x, Avatar().y), std::make_pair(x0, y0));
    // A step every clock value but now and then one that finds no room.
    EXPECT_GE(Drawn(), drawn + 7);
    EXPECT_GE(Presented(), presented + 7);
}

TEST_F(IdleFrameTest, AnAnimatingGroundObjectIsDrawnAtEachNewFrame)
{
    EnterStillIsland();
    host.objects[7].ints["icon"] = 1; // the flag: four frames
    host.objects[7].strings["name"] = "旗";
    Layer().AddObject(7);
    auto& items = const_cast<std::vector<GroundObject>&>(Layer().Objects());
    ASSERT_EQ(items.size(), 1u);
    items[0].x = Avatar().x + 40;
    items[0].y = Avatar().y;
    Ticks(3);
    const int64_t drawn = Drawn(), presented = Presented();
    const int32_t delay = Layer().FindInfo(1)->delay;
    Ticks(3 * delay * 4);
    // One new frame every 3 * delay clock values, each drawn and shown.
    EXPECT_GE(Drawn(), drawn + 3);
    EXPECT_LE(Drawn(), drawn + 5);
    EXPECT_GE(Presented(), presented + 3);
}

TEST_F(IdleFrameTest, ADueLocalAnimationIsDrawn)
{
    EnterStillIsland(true);
    const int64_t drawn = Drawn(), presented = Presented();
    Ticks(120);
    // The torch turns a frame every fourth of every third clock value.
    EXPECT_EQ(Drawn(), drawn + 10);
    EXPECT_EQ(Presented(), presented + 10);
}

TEST_F(IdleFrameTest, ANewLabelARecordAndTheMouseEachLeadToAFrame)
{
    host.AddExit("north", "北门", "north");
    EnterStillIsland();
    Ticks(5);
    int64_t presented = 0;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a new name", [&] { Avatar().SetName("hero"); }},
        {"a person entering", [&] {
             host.AddPerson(9, "guest", 0);
             ActorManager::Current()->AddNpc(9);
             ActorManager::Current()->FindActor(9)->x = Avatar().x + 30;
             ActorManager::Current()->FindActor(9)->y = Avatar().y;
             presented = Presented();
         }},
        {"the mouse on the person", [&] {
             host.mouseKnown = true;
             host.mouseX = Avatar().x + 30 - theEngine.cameraX;
             host.mouseY = Avatar().y - 10 - theEngine.cameraY;
         }},
        {"a banner", [&] {
             TheMap().bannerText = "扬州";
             TheMap().bannerExpiry = now + 1000;
         }},
        {"a notice", [&] { TheMap().ShowNotice("走不过去", 500); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        const int64_t drawn = Drawn();
        Tick();
        EXPECT_EQ(Drawn(), drawn + 1);
        Ticks(3); // a label measured at its first frame takes one more
        const int64_t settled = Drawn();
        Ticks(20);
        EXPECT_EQ(Drawn(), settled) << "still again, yet drawn";
    }
    EXPECT_GT(Presented(), presented) << "the person was shown";
    // The notice's end and the banner's are changes too.
    const int64_t drawn = Drawn();
    Ticks(40);
    EXPECT_EQ(Drawn(), drawn + 2);
}

// The walk with frames skipped and with every frame drawn: the same places
// tick by tick, the same ticks to its end and the same picture after it.
TEST_F(IdleFrameTest, SkippedFramesChangeNeitherTheWalkNorThePicture)
{
    struct Run {
        std::vector<std::pair<int32_t, int32_t>> steps;
        std::vector<uint32_t> frame;
        int64_t drawn = 0;
    };
    const auto walk = [&](bool everyFrameDrawn) {
        Run run;
        EnterStillIsland();
        const int64_t drawn = Drawn();
        TheMap().OnLButtonDown(Avatar().x - theEngine.cameraX + 70, Avatar().y - theEngine.cameraY + 30);
        for (int i = 0; i < 200; ++i) {
            Tick(everyFrameDrawn);
            run.steps.emplace_back(Avatar().x, Avatar().y);
        }
        run.frame = window.frame;
        run.drawn = Drawn() - drawn;
        return run;
    };
    const Run skipped = walk(false);
    // The same room again from the start, every frame drawn.
    TearDown();
    SetUp();
    const Run everyFrame = walk(true);
    EXPECT_EQ(skipped.steps, everyFrame.steps);
    EXPECT_NE(skipped.steps.front(), skipped.steps.back()) << "the avatar walked";
    EXPECT_EQ(skipped.steps[150], skipped.steps.back()) << "and stood long before the end";
    EXPECT_EQ(everyFrame.drawn, 200);
    EXPECT_LT(skipped.drawn, 150);
    ASSERT_EQ(skipped.frame.size(), everyFrame.frame.size());
    EXPECT_TRUE(skipped.frame == everyFrame.frame) << "the picture after skipped frames differs";
    TestPngFile::WriteRgb(root + "/after-skipped.png", window.width, window.height, skipped.frame);
    TestPngFile::WriteRgb(root + "/every-frame.png", window.width, window.height, everyFrame.frame);
    if (const char* keep = std::getenv("IDLE_FRAME_PNG_DIR")) {
        TestPngFile::WriteRgb(std::string(keep) + "/after-skipped.png", window.width, window.height, skipped.frame);
        TestPngFile::WriteRgb(std::string(keep) + "/every-frame.png", window.width, window.height, everyFrame.frame);
    }
}

// The walk through the driver ends where and when the scene's own frames end it.
TEST_F(IdleFrameTest, AWalkThroughTheDriverMatchesOneDrawnFrameByFrame)
{
    const auto walk = [&](bool driver) {
        std::vector<std::pair<int32_t, int32_t>> steps;
        EnterRoom("无人岛", "岛");
        theEngine.InWorld = 1;
        TheMap().OnLButtonDown(Avatar().x - theEngine.cameraX + 70, Avatar().y - theEngine.cameraY + 30);
        for (int i = 0; i < 200; ++i) {
            if (driver)
                Tick();
            else
                Frame();
            steps.emplace_back(Avatar().x, Avatar().y);
        }
        return steps;
    };
    const auto byScene = walk(false);
    TearDown();
    SetUp();
    const auto byDriver = walk(true);
    EXPECT_EQ(byDriver, byScene);
}

} // namespace

}  // namespace kestrin
