/*
 * Drives whole frames and checks what was drawn, what reached the window and in which order. The
 * scene, the mini map hook and the window write to one shared log, so a test compares a single
 * list with the order it expects. Time is a plain number the tests move by hand, read by the
 * driver through the frame clock. Nearly all the state is global: the fixture sets it up afresh
 * for each test, then the test puts scenes into theEngine and calls RenderFrame or RenderIfDue.
 * Scenes that count their own draws tell a frame not drawn from one drawn but not presented.
 */
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/EngineObject.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/tests/FakeView.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/view/FrameKey.h"
#include "kestrin/view/PackEntry.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/SceneView.h"
#include "kestrin/view/ViewClip.h"
#include "kestrin/view/XBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

namespace kestrin {

namespace {

// A scene that logs its calls under its own name. Its destructor logs as well, so the log has to
// outlive the engine's release of the scene.
class FakeScene : public SceneView {
public:
    FakeScene(std::string name, EventLog* log, uint32_t colour) : name_(std::move(name)), log_(log), colour_(colour) {}
    ~FakeScene() override { log_->push_back(name_ + ".deleted"); }
    void Draw(uint32_t* view, int pitch, OverlayCanvas* overlay) override
    {
        // The first pixel must still hold the key, which shows that the view was cleared before
        // the scene got it, and an overlay must be there. Otherwise the entry reads
        // ".draw-unclear" and the comparison of the logs fails.
        log_->push_back(name_ + (view[0] == DDrawScreen::kOverlayKey && overlay ? ".draw" : ".draw-unclear"));
        view[0] = colour_;
    }
    void AfterFrame() override
    {
        // Another thread can take the render lock only when this thread does not hold it.
        bool free = std::async(std::launch::async, [] {
                        // It has to be try_lock: get() waits for this thread, so a blocking lock
                        // would hang the test when the caller still holds the lock, instead of
                        // logging ".after-locked".
                        bool got = RenderLock.try_lock();
                        if (got)
                            RenderLock.unlock();
                        return got;
                    }).get();
        log_->push_back(name_ + (free ? ".after" : ".after-locked"));
    }

private:
    std::string name_;
    EventLog* log_;
    uint32_t colour_;
};

// Stands for an engine object whose only interesting moment is its deletion, which it logs.
struct Tracked : EngineObject {
    Tracked(const char* n, EventLog* l) : name(n), log(l) {}
    ~Tracked() override { log->push_back(std::string(name) + ".deleted"); }
    const char* name;
    EventLog* log;
};

class FrameDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDisplay = theDisplayState;
        theDisplayState = DisplayState{};
        // This has to come before the window and the screen are set, as the reset nulls both
        // pointers.
        ResetEngineState();
        theFrameCounters = FrameCounters{};
        theFrameHooks = FrameHooks{};
        // With the last frame at 0 and the clock at 1000, LastFrameTime tells whether a frame got
        // as far as taking its time.
        LastFrameTime = 0;
        now = 1000;
        SetFrameClock([this] { return now; });
        AppActive = 1;
        PreLoginRender = 1;
        SessionStarted = 0;
        theEngine.gameViewWindow = &window;
        theEngine.screen = new DDrawScreen;
        // The canvas factory is set before Init, and the recorded strings land in texts, which the
        // frame rate test reads.
        theEngine.screen->SetCanvasFactory(FakeCanvas::Factory(&texts));
        ASSERT_TRUE(theEngine.screen->Init());
        theFrameHooks.miniMapDraw = [this](OverlayCanvas* c) { log.push_back(c ? "minimap" : "minimap-null"); };
    }
    void TearDown() override
    {
        // The release comes before the reset: the reset drops the engine's pointers, and a release
        // after it would find nothing left to free.
        ReleaseEngine();
        ResetEngineState();
        theFrameHooks = FrameHooks{};
        // The clock and the mini map hook both capture this fixture, so neither may stay behind in
        // the globals once it is gone.
        SetFrameClock(nullptr);
        AppActive = PreLoginRender = SessionStarted = 0;
        theDisplayState = savedDisplay;
    }
    // The mode and the scenes are set independently, so a test can ask for a fight that has no
    // scene. The scenes belong to theEngine from here on.
    void EnterWorld(int fightMode, bool withMap, bool withFight)
    {
        theEngine.InWorld = 1;
        theEngine.FightMode = fightMode;
        if (withMap)
            theEngine.map = new FakeScene("map", &log, 0xFF0000AA);
        if (withFight)
            theEngine.fightScene = new FakeScene("fight", &log, 0xFF0000BB);
    }

    DisplayState savedDisplay;
    EventLog log;
    FakeWindow window{&log};
    std::vector<std::string> texts;
    uint32_t now = 0;
};

TEST_F(FrameDriverTest, NothingBeforeTheSplashIsLoaded)
{
    // With neither a splash nor a session the driver turns back before it takes the time, although
    // a world with a map is ready.
    PreLoginRender = 0;
    EnterWorld(0, true, false);
    RenderFrame();
    EXPECT_EQ(LastFrameTime, 0u);
    EXPECT_EQ(theEngine.AnimationClock, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameDriverTest, SplashBeforeTheWorld)
{
    auto* splash = new XBitmap;
    ASSERT_TRUE(splash->Create(2, 2));
    splash->Pixels()[0] = 0xFF112233;
    theEngine.splash = splash;
    RenderFrame();
    EXPECT_EQ(LastFrameTime, 1000u);
    // The mini map hook is set but does not show up in the log: outside the world it isn't called.
    EXPECT_EQ(log, EventLog{"present"});
    EXPECT_EQ(window.At(0, 0), 0xFF112233u);
    // The splash is two pixels wide, so column 2 is the first one beside it.
    EXPECT_EQ(window.At(2, 0), DDrawScreen::kOverlayKey); // the rest is black
}

struct SceneCase {
    const char* what;
    int fightMode;
    bool map, fight;
    bool imagesHidden, mapWndOpen;
    // The complete log of one frame. An entry too many, one too few or a change of order fails the
    // case.
    EventLog want;
    uint32_t firstPixel; // 0: not presented
};

// Takes the engine setup from the fixture and adds the scene case as its parameter.
class FrameOrderTest : public FrameDriverTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(FrameOrderTest, DrawsInOrderAndSendsAfterTheLock)
{
    const SceneCase& c = GetParam();
    // Here the session alone opens the way to drawing; the splash flag is off.
    SessionStarted = 1;
    PreLoginRender = 0;
    theDisplayState.imagesHidden = c.imagesHidden;
    theFrameHooks.isMapWndOpen = [&] { return c.mapWndOpen; };
    EnterWorld(c.fightMode, c.map, c.fight);
    RenderFrame();
    EXPECT_EQ(log, c.want);
    // A first pixel of 0 can mark "not presented" because the pictures expected here are opaque
    // and never 0.
    if (c.firstPixel) {
        ASSERT_EQ(window.frames, 1);
        EXPECT_EQ(window.At(0, 0), c.firstPixel);
    } else {
        EXPECT_EQ(window.frames, 0);
    }
}

// The map ends in 0xAA and the fight in 0xBB, so the first pixel names the scene that was drawn.
// AfterFrame goes to the map even when the fight was drawn, when neither was, or when the images
// are hidden; an open map window stops only the present. A plain "map.after" also proves that the
// render lock was free by then. The last argument names the tests from what, which therefore holds
// letters only.
INSTANTIATE_TEST_SUITE_P(
    Scenes, FrameOrderTest,
    ::testing::Values(
        SceneCase{"map", 0, true, true, false, false, {"map.draw", "minimap", "present", "map.after"}, 0xFF0000AA},
        SceneCase{"fight", 1, true, true, false, false, {"fight.draw", "minimap", "present", "map.after"}, 0xFF0000BB},
        SceneCase{"fightWithoutScene", 1, false, false, false, false, {"minimap", "present"}, DDrawScreen::kOverlayKey},
        SceneCase{"otherMode", 2, true, true, false, false, {"minimap", "present", "map.after"}, DDrawScreen::kOverlayKey},
        SceneCase{"imagesHidden", 0, true, false, true, false, {"map.after"}, 0},
        SceneCase{"mapWindowOpen", 0, true, false, false, true, {"map.draw", "minimap", "map.after"}, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FrameDriverTest, DroppedFramesSkipAfterFrame)
{
    EnterWorld(0, true, false);
    theEngine.screen->SetCanvasFactory(nullptr); // the overlay can't be had
    RenderFrame();
    // Not even AfterFrame ran. That sets a dropped frame apart from one with hidden images, where
    // the map still gets its call.
    EXPECT_EQ(log, EventLog{});
    uint32_t* px;
    int32_t pitch;
    EXPECT_TRUE(theEngine.screen->LockBackBuffer(px, pitch)) << "the back buffer was left locked";
    theEngine.screen->UnlockBackBuffer();

    // The second way to lose a frame is to have no screen at all. The pointer is cleared along
    // with the delete, as RenderFrame and TearDown both look at it.
    delete theEngine.screen;
    theEngine.screen = nullptr;
    RenderFrame();
    EXPECT_EQ(log, EventLog{});
    // The time is taken before the screen is needed, so a dropped frame counts for the pacing too.
    EXPECT_EQ(LastFrameTime, 1000u);
}

TEST_F(FrameDriverTest, AnimationClockStepsAfterMoreThanThreeMilliseconds)
{
    // The frames fall at 10, 12, 16, 19, 20 and 36 ms. The gap is measured from the last step, not
    // from the last frame: 19 is exactly 3 after the step at 16 and does nothing, while 20 is 4
    // after it and steps, although only 1 ms has passed since the frame before. A long gap still
    // gives a single step, as the 16 ms at the end show.
    struct { uint32_t advance; int steps; } cases[] = {{0, 1}, {2, 0}, {4, 1}, {3, 0}, {1, 1}, {16, 1}};
    int want = 0;
    now = 10; // the first frame is more than 3 ms after time 0
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "after +" << c.advance);
        now += c.advance;
        RenderFrame();
        want += c.steps;
        EXPECT_EQ(theEngine.AnimationClock, want) << "after +" << c.advance;
    }
}

TEST_F(FrameDriverTest, RenderIfDuePacesOnTheLastFrameTime)
{
    // The wait runs from the last frame drawn, and a gap equal to ms is enough. At 1030 only 30 of
    // the 40 ms have passed; 1040 draws and becomes the new start, so 1056 is due after 16. In the
    // last two rows ms is 0, so only the flags can hold the frame back.
    struct { int appActive, session, preLogin; uint32_t at, ms; bool draws; } cases[] = {
        {1, 0, 1, 1000, 0, true},   // 0: at once
        {1, 0, 1, 1030, 40, false}, // 30 ms after the last frame
        {1, 0, 1, 1040, 40, true},
        {1, 1, 0, 1056, 16, true},
        {0, 1, 1, 2000, 0, false}, // inactive
        {1, 0, 0, 3000, 0, false}, // neither session nor splash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at);
        AppActive = c.appActive;
        SessionStarted = c.session;
        PreLoginRender = c.preLogin;
        now = c.at;
        const uint32_t before = LastFrameTime;
        // LastFrameTime moves only when a frame is drawn, which makes it the sign of drawing even
        // where nothing is presented.
        RenderIfDue(c.ms);
        // A drawn frame takes its time; the same black picture is presented once.
        EXPECT_EQ(LastFrameTime != before, c.draws) << "at " << c.at;
    }
    // Three frames were drawn, at 1000, 1040 and 1056, all showing the same picture.
    EXPECT_EQ(window.frames, 1);
}

// A scene whose picture is a pixel at (x, 0) and, when label is set, a text.
class StillScene : public SceneView {
public:
    // The pitch isn't needed because the pixel is in row 0; x has to stay within the width of the
    // view.
    void Draw(uint32_t* view, int, OverlayCanvas* overlay) override
    {
        ++draws;
        view[x] = 0xFF00AA00;
        if (overlay && !label.empty())
            overlay->TextOut(labelX, 20, label);
    }
    void AfterFrame() override {}
    int x = 0;
    int labelX = 10;
    std::string label;
    int draws = 0;
};

// Frames that would show what the window shows already are drawn (the scene
// runs every frame) but neither composed nor handed to the window again.
TEST_F(FrameDriverTest, AStillSceneIsPresentedOnceAndEveryChangeAgain)
{
    SessionStarted = 1;
    theEngine.InWorld = 1;
    auto* scene = new StillScene;
    theEngine.map = scene;
    // Without the hook the label is the only thing the test puts on the overlay.
    theFrameHooks.miniMapDraw = nullptr;
    const auto tick = [&] {
        // A tick of 16 ms is always longer than the 15 asked for, so no tick is lost to the pacing
        // and the counts below are exact.
        now += 16;
        RenderIfDue(15);
    };
    tick();
    ASSERT_EQ(window.frames, 1);
    for (int i = 0; i < 300; ++i)
        tick();
    // The first tick and the 300 after it: every one of them draws, and only the first is
    // presented.
    EXPECT_EQ(scene->draws, 301);
    EXPECT_EQ(window.frames, 1) << "a still scene was presented again";
    EXPECT_EQ(theEngine.screen->PresentCount(), 1);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // Each change builds on the ones before, so the order matters: a label has to be there before
    // it can move or go. The first four alter the picture; the last two leave it alone and must
    // still lead to a new present.
    const Change changes[] = {
        {"a moved pixel", [&] { scene->x = 5; }},
        {"a new label", [&] { scene->label = "name"; }},
        {"a moved label", [&] { scene->labelX = 30; }},
        {"the label gone", [&] { scene->label.clear(); }},
        {"another display mode", [&] { theDisplayState.displayMode = 1; }},
        {"new display surfaces", [&] { theEngine.screen->ResizeDisplay(); }},
    };
    int presents = 1;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        tick();
        // Exactly one present per change. The twenty ticks that follow must add none.
        EXPECT_EQ(window.frames, ++presents);
        for (int i = 0; i < 20; ++i)
            tick();
        EXPECT_EQ(window.frames, presents) << "still again, yet presented";
    }
    // What the window was given last is the scene as it stands: no label left.
    EXPECT_EQ(window.At(5, 0), 0xFF00AA00u);
    // This is where the moved label last left its pixel.
    EXPECT_EQ(window.At(30, 20), DDrawScreen::kOverlayKey);
}

// StillScene that can tell what its frame would show: its pixel and label.
class KeyedScene : public StillScene {
public:
    // The key has to cover whatever Draw shows that may change, or the old picture would stay up.
    // This one takes x and label, the two fields the test below alters. StillScene gives no key,
    // and it is drawn in every frame.
    bool PrepareFrame(FrameKey& key) override
    {
        ++prepared;
        key.Add(int64_t{x}).Add(label);
        return true;
    }
    void FinishFrame() override { ++finished; }
    int prepared = 0, finished = 0;
};

// A scene whose key did not change is not drawn at all, yet it is prepared and
// finished every frame; a new key, new surfaces, a wish or the rate display draw.
TEST_F(FrameDriverTest, ASceneFrameOfAnUnchangedKeyIsNotDrawn)
{
    SessionStarted = 1;
    theEngine.InWorld = 1;
    auto* scene = new KeyedScene;
    theEngine.map = scene;
    theFrameHooks.miniMapDraw = nullptr;
    const auto tick = [&] {
        now += 16;
        RenderIfDue(15);
    };
    for (int i = 0; i < 100; ++i)
        tick();
    // Of 100 frames one is drawn and 99 are skipped, yet each is prepared and finished: the key
    // can only be compared once the scene has been asked for it.
    EXPECT_EQ(scene->draws, 1);
    EXPECT_EQ(scene->prepared, 100);
    EXPECT_EQ(scene->finished, 100) << "the scene advances in frames not drawn";
    EXPECT_EQ(theFrameCounters.framesDrawn, 1);
    EXPECT_EQ(theFrameCounters.framesSkipped, 99);
    EXPECT_EQ(window.frames, 1);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The pixel and the label change the key. The other three leave it as it was, so the driver
    // has to notice them by other means.
    const Change changes[] = {
        {"a moved pixel", [&] { scene->x = 7; }},
        {"a new label", [&] { scene->label = "name"; }},
        {"new display surfaces", [&] { theEngine.screen->ResizeDisplay(); }},
        {"another display mode", [&] { theDisplayState.displayMode = 1; }},
        {"a wish", [&] { RedrawScene(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const int draws = scene->draws;
        c.apply();
        tick();
        // One more draw and no further ones: a wish holds for a single frame too.
        EXPECT_EQ(scene->draws, draws + 1);
        for (int i = 0; i < 10; ++i)
            tick();
        EXPECT_EQ(scene->draws, draws + 1) << "unchanged again, yet drawn";
    }
    EXPECT_EQ(window.At(7, 0), 0xFF00AA00u);
    // The rate display is not in the key: every frame is drawn with it.
    theEngine.ShowFps = 1;
    const int draws = scene->draws;
    for (int i = 0; i < 10; ++i)
        tick();
    // The key stays the same through these ten frames; only the rate display makes them draw.
    EXPECT_EQ(scene->draws, draws + 10);
}

// A scene that changes every frame keeps the full frame rate.
TEST_F(FrameDriverTest, AMovingScenePresentsEveryFrame)
{
    SessionStarted = 1;
    theEngine.InWorld = 1;
    auto* scene = new StillScene;
    theEngine.map = scene;
    for (int i = 0; i < 120; ++i) {
        // The pixel moves on with every tick, so no two frames in a row are alike and none may be
        // held back from the window.
        scene->x = i % 384;
        now += 16;
        RenderIfDue(15);
    }
    EXPECT_EQ(window.frames, 120);
    EXPECT_EQ(scene->draws, 120);
}

TEST_F(FrameDriverTest, FrameRateTextShowsHundredthsWithTwoDigits)
{
    theEngine.ShowFps = 1;
    // The hundredths are cut off, not rounded: 1205 / 20.06 is 60.069..., shown as 60.06. The
    // second rate runs from the first measurement, 22.06 - 20.06 = 2 s.
    struct { int counted; uint32_t at; const char* want; } cases[] = {
        {1204, 20060, "fps 60.06"}, // 1205 frames in 20.06 s
        {99, 22060, "fps 50.00"},   // 100 in 2 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // The count is set one short of the frames wanted, as RenderFrame adds the frame it is
        // drawing before it works out the rate.
        theFrameCounters.frameCount = c.counted;
        now = c.at;
        texts.clear();
        RenderFrame();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.want);
    }
    // Within a second the rate stands and frames are counted.
    now += 500;
    // Called directly half a second after the last measurement, it returns the old rate. That
    // measurement set the count back to 0, so this call makes it 1.
    EXPECT_NEAR(DrawFps(nullptr), 50.0f, 0.001f);
    EXPECT_EQ(theFrameCounters.frameCount, 1);
    theEngine.ShowFps = 0;
    texts.clear();
    RenderFrame();
    EXPECT_TRUE(texts.empty());
}

TEST_F(FrameDriverTest, ReleaseEngineFreesInOrderAndClears)
{
    // The objects are set in another order than they are freed in, so the log shows the order of
    // the release itself. The splash and the pack entry don't log; for them the test looks at what
    // is left in theEngine.
    theEngine.LabelFont = new Tracked("font", &log);
    theEngine.LabelFontBold = new Tracked("bold", &log);
    theEngine.splash = new XBitmap;
    EnterWorld(0, true, true);
    theEngine.obstacleGrid = new Tracked("obstacles", &log);
    theEngine.magicTable = new Tracked("magic", &log);
    theEngine.objectLayer = new Tracked("objects", &log);
    theEngine.packIndex.push_back(new PackEntry{});
    // TearDown calls this once more, so it also has to cope with an engine that is already empty.
    ReleaseEngine();
    EXPECT_EQ(log, (EventLog{"font.deleted", "bold.deleted", "map.deleted", "obstacles.deleted", "fight.deleted",
                             "magic.deleted", "objects.deleted"}));
    EXPECT_EQ(theEngine.screen, nullptr);
    EXPECT_EQ(theEngine.splash, nullptr);
    EXPECT_EQ(theEngine.map, nullptr);
    EXPECT_TRUE(theEngine.packIndex.empty());
    RenderFrame(); // no screen now: nothing happens
    EXPECT_EQ(window.frames, 0);
}

// Uses no fixture, so it has to put back by itself the globals it changes for the frame at the
// end.
TEST(EngineStateTest, ResetGivesTheStartValues)
{
    // Each value set here differs from its start value, so a field the reset passes over shows up
    // below.
    theEngine.requiredDisplayDepth = 8;
    theEngine.RunMode = theEngine.SoundEffectsOn = 0;
    theEngine.lastKnownLevel = 5;
    theEngine.cameraX = theEngine.cameraY = theEngine.mapWidth = theEngine.mapHeight = 3;
    theEngine.InWorld = theEngine.FightMode = theEngine.AnimationClock = theEngine.hoveredObjectId = 1;
    XBitmap stray;
    // Both pointers lead to a bitmap on the stack: the reset has to drop them without deleting
    // what they point to.
    theEngine.splash = theEngine.mapPicture = &stray;
    LastFrameTime = 90000;
    theFrameCounters = FrameCounters{12, 80.0f, 60.0f, 90000};
    ResetEngineState();
    const EngineState& e = theEngine;
    EXPECT_EQ(e.requiredDisplayDepth, 32);
    EXPECT_EQ(e.RunMode, 1);
    EXPECT_EQ(e.SoundEffectsOn, 1);
    EXPECT_EQ(e.lastKnownLevel, -1);
    const struct { const char* name; int value; } zeros[] = {
        {"cameraX", e.cameraX}, {"cameraY", e.cameraY},     {"mapWidth", e.mapWidth},
        {"mapHeight", e.mapHeight}, {"InWorld", e.InWorld}, {"FightMode", e.FightMode},
        {"AnimationClock", e.AnimationClock}, {"hoveredObjectId", e.hoveredObjectId},
    };
    // The names in the tables go into the trace, so a failure tells which field kept its value.
    for (const auto& z : zeros) {
        SCOPED_TRACE(z.name);
        EXPECT_EQ(z.value, 0);
    }
    const struct { const char* name; const void* value; } nulls[] = {
        {"gameViewWindow", e.gameViewWindow}, {"screen", e.screen},         {"splash", e.splash},
        {"mainCharacter", e.mainCharacter},   {"hoveredActor", e.hoveredActor}, {"modelSet", e.modelSet},
        {"actorManager", e.actorManager},     {"fightScene", e.fightScene}, {"magicTable", e.magicTable},
        {"objectLayer", e.objectLayer},       {"map", e.map},               {"mapPicture", e.mapPicture},
        {"depthGrid", e.depthGrid},           {"obstacleGrid", e.obstacleGrid},
    };
    for (const auto& n : nulls) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.value, nullptr);
    }
    // Frame times start afresh, so a clock that starts over steps the animation clock.
    EXPECT_EQ(LastFrameTime, 0u);
    EXPECT_EQ(theFrameCounters.lastClockStep, 0u);
    EXPECT_EQ(theFrameCounters.frameCount, 0);
    EXPECT_EQ(theFrameCounters.lastMeasureSeconds, 0.0f);
    EXPECT_EQ(theFrameCounters.lastRate, 0.0f);
    // No screen yet: a frame runs up to the lock and draws nothing.
    EventLog log;
    FakeWindow window{&log};
    theEngine.gameViewWindow = &window;
    SetFrameClock([] { return 77u; });
    PreLoginRender = 1;
    RenderFrame();
    PreLoginRender = 0;
    SetFrameClock(nullptr);
    // The window is a local of this test, so the global pointer has to be cleared before the test
    // returns.
    theEngine.gameViewWindow = nullptr;
    // The clock's 77 was taken although there is no screen, while the window got neither a frame
    // nor a log entry.
    EXPECT_EQ(LastFrameTime, 77u);
    EXPECT_EQ(window.frames, 0);
    EXPECT_TRUE(log.empty());
}

} // namespace

}  // namespace kestrin
