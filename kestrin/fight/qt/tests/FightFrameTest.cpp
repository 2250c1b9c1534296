// Renders fight frames the way the client does and keeps them as pictures in the
// build folder for a person to look at.
#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/fight/FightScene.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/fight/MagicTable.h"
#include "kestrin/view/qt/FrameWidget.h"
#include "kestrin/view/qt/QtOverlayCanvas.h"
#include "kestrin/view/tests/FrameGlobals.h"
#include "kestrin/fight/tests/FightWorld.h"
#include "platform/fs/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace kestrin {
using namespace ::platform;

namespace {

// Qt allows one application object per process, so all tests share this one, built on the first
// call. Qt keeps references to argc and argv, which is why they are static too.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "kestrin_fight_frame_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Counts the pixels of one colour, with alpha masked off on both sides. A null area means the
// whole image. QRect's bottom() and right() are the last row and column inside it, hence the <= in
// both loops.
int CountColour(const QImage& image, QRgb colour, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Sets up the engine globals, a real widget and a scene for the display mode given as the test
// parameter, so each test runs once per mode.
class FightFrameTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Widgets can't be created before the application object exists.
        App();
        // Kept because the next steps change the global display state; TearDown puts it back for
        // the tests that follow.
        saved = theDisplayState;
        ProgramFolder::Override(SUITE_GAMEDATA_DIR);
        // The mode comes before the widget, which takes its size from the view size.
        theDisplayState.ApplyDisplayMode(GetParam());
        ResetEngineState();
        widgetHolder = std::make_unique<FrameWidget>();
        widgetHolder->resize(theDisplayState.viewWidth, theDisplayState.viewHeight);
        theEngine.gameViewWindow = widgetHolder.get();
        theEngine.screen = new DDrawScreen;
        theEngine.screen->SetCanvasFactory(QtOverlayCanvas::Factory());
        ASSERT_TRUE(theEngine.screen->Init());
        theEngine.LabelFontBold = new CanvasFont("SimSun", 12, true);
        auto* magic = new MagicTable;
        theEngine.magicTable = magic;
        ASSERT_TRUE(magic->Load("GameData\\Fight\\Magic\\Magic.txt"));
        scene = new FightScene(&world);
        theEngine.fightScene = scene;
        ASSERT_TRUE(scene->LoadInfoTable("GameData\\Fight\\model.txt"));
        // Frames read their time from now, so a test's timing depends on the number of frames it
        // renders, not on the speed of the machine.
        SetFrameClock([this] { return now; });
        PreLoginRender = AppActive = 1;
        theEngine.InWorld = 1;
        theEngine.FightMode = 1;
    }
    void TearDown() override
    {
        FrameGlobals::Release();
        theDisplayState = saved;
        ProgramFolder::Override({});
    }
    // Each frame is 16 ms after the last, so Frames(8) covers 128 ms of scene time.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            now += 16;
            RenderFrame();
        }
    }
    // The four fighters of both pictures: the player and a friend on side 0, two
    // foes on side 1.
    void Stage()
    {
        world.Add(1, "少侠", 1, true, 70, 90, 100);
        world.Add(2, "店小二", 0, false, 45, 80, 120);
        world.Add(3, "强盗", 1, false, 20, 20, 100);
        world.Add(4, "江湖客", 0, true, 100, 100, 100);
        world.MakePlayer(1, 40, 80);
        // Entering a fight clears the fighters, so it has to come before they are added.
        ASSERT_TRUE(scene->EnterFight("city"));
        for (int id : {1, 4, 2, 3})
            ASSERT_TRUE(scene->AddFighter(id));
        // Places within a side are handed out in call order, so a change of order here changes the
        // picture.
        scene->PlaceFighter(1, 0);
        scene->PlaceFighter(4, 0);
        scene->PlaceFighter(2, 1);
        scene->PlaceFighter(3, 1);
    }
    std::string Save(const std::string& name)
    {
        // The mode is part of the name, so the runs don't overwrite each other: "fight" in mode 2
        // becomes fight-mode2.png.
        const std::string file = std::string(FRAME_OUTPUT_DIR) + "/" + name + "-mode" + std::to_string(GetParam()) + ".png";
        EXPECT_TRUE(widgetHolder->LastFrame().save(QString::fromStdString(file)));
        return file;
    }

    uint32_t now = 500000;
    DisplayState saved;
    std::unique_ptr<FrameWidget> widgetHolder;
    FightWorld world;
    FightScene* scene = nullptr;
};

TEST_P(FightFrameTest, BothSidesAnActionAndItsDamage)
{
    Stage();
    world.SelectObject(2);
    scene->ShowBanner("开战", 1600);
    scene->QueueAction(1, 2, FightActor::kAttack, 0); // with fire on the target
    // The action is only queued so far; these frames let it start before the numbers are placed at
    // the fighters' positions.
    Frames(8);
    const FightActor* target = scene->FindFighter(2);
    scene->AddDamageNumber(target->x, target->y, 123);
    scene->AddDamageNumber(scene->FindFighter(3)->x, scene->FindFighter(3)->y, -1);
    // The numbers need frames of their own to reach the picture. The twelve frames so far take 192
    // ms, well within the 1600 ms asked for the banner.
    Frames(4);
    Save("fight");
    const QImage& frame = widgetHolder->LastFrame();
    ASSERT_EQ(frame.size(), QSize(theDisplayState.viewWidth, theDisplayState.viewHeight));
    EXPECT_EQ(scene->FindFighter(1)->state, FightActor::kAttack);
    // The banner's box, the normal damage colour, the dodge colour, the target ring
    // and both panels' frames are all there.
    EXPECT_GT(CountColour(frame, qRgb(16, 22, 34)), 500);
    // The 123 is below 5000 and so has the normal colour; the -1 added over fighter 3 gives the
    // dodge colour checked next. The limits are lower bounds, not exact counts.
    EXPECT_GT(CountColour(frame, qRgb(255, 72, 48)), 10);
    EXPECT_GT(CountColour(frame, qRgb(140, 200, 255)), 10);
    EXPECT_GT(CountColour(frame, qRgb(70, 210, 255)), 20);
    EXPECT_GT(CountColour(frame, qRgb(190, 140, 70)), 100);
    EXPECT_GT(CountColour(frame, qRgb(70, 190, 230)), 100);
}

TEST_P(FightFrameTest, MagicEffectsOverTheFighters)
{
    Stage();
    auto* magic = static_cast<MagicTable*>(theEngine.magicTable);
    // Two different attackers, so neither action has to wait for the other's pose to finish.
    scene->QueueAction(1, 2, FightActor::kMagic, 1); // ice on one
    scene->QueueAction(4, 3, FightActor::kMagic, 2); // thunder on another
    Frames(30);
    EXPECT_EQ(magic->Effects().size(), 2u);
    Save("magic");
    // The effect sheets' frames are drawn over the fighters: their key never shows.
    EXPECT_EQ(CountColour(widgetHolder->LastFrame(), qRgb(255, 0, 255)), 0);
    // Finished effects are removed while drawing, so it takes rendered frames, not just time, to
    // empty the list.
    Frames(120);
    EXPECT_TRUE(magic->Effects().empty());
}

// The values are display modes; each test above runs in mode 0 and in mode 2.
INSTANTIATE_TEST_SUITE_P(Modes, FightFrameTest, ::testing::Values(0, 2));

} // namespace

}  // namespace kestrin
