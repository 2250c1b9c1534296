// Scene frames through the frame driver, the screen and the Qt text canvas, kept
// as pictures in the build folder for a person to look at: a street with its
// buildings, exits and title plates, people standing, the avatar mid-walk, a
// hovered exit, and a room smaller than the view.
#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/view/qt/FrameWidget.h"
#include "kestrin/view/qt/QtOverlayCanvas.h"
#include "kestrin/scene/tests/SceneFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace kestrin {

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "kestrin_scene_qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class SceneFrameTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        App();
        saved = theDisplayState;
    }
    void TearDown() override
    {
        theEngine.gameViewWindow = nullptr;
        SceneFixture::TearDown();
        PreLoginRender = AppActive = SessionStarted = 0;
        theDisplayState = saved;
    }
    void StartScreen(int mode)
    {
        theDisplayState.ApplyDisplayMode(mode);
        widget = std::make_unique<FrameWidget>();
        widget->resize(theDisplayState.viewWidth, theDisplayState.viewHeight);
        theEngine.gameViewWindow = widget.get();
        theEngine.screen = new DDrawScreen;
        theEngine.screen->SetCanvasFactory(QtOverlayCanvas::Factory());
        ASSERT_TRUE(theEngine.screen->Init());
        theEngine.LabelFont = new CanvasFont("SimSun", 12, false);
        theEngine.LabelFontBold = new CanvasFont("SimSun", 12, true);
        SessionStarted = AppActive = 1;
    }
    void Render(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            now += 16;
            RenderFrame();
        }
    }
    QImage Save(const std::string& name)
    {
        const QImage frame = widget->LastFrame().copy();
        EXPECT_TRUE(frame.save(QString::fromStdString(std::string(FRAME_OUTPUT_DIR) + "/" + name)));
        return frame;
    }
    // People of the street, standing in a loose crowd around (x, y).
    void AddCrowd(int x, int y)
    {
        const char* names[] = {"店小二", "说书先生", "卖花姑娘", "武当弟子", "乞丐", "镖师", "游方和尚", "醉汉"};
        for (int i = 0; i < 8; ++i) {
            const int id = 100 + i;
            host.AddPerson(id, names[i], i % 2, i % 3 == 0);
            ActorManager::Current()->AddNpc(id);
            Actor* a = ActorManager::Current()->FindActor(id);
            a->x = x - 150 + (i % 4) * 100;
            a->y = y - 40 + (i / 4) * 90 + (i % 2) * 12;
            a->direction = i % 4;
            a->state = Actor::kStand;
        }
    }
    // Pixels of the frame within r of (x, y) whose colour is within 40 of c.
    static int Near(const QImage& f, int x, int y, int r, QRgb c)
    {
        int n = 0;
        for (int j = std::max(0, y - r); j < std::min(f.height(), y + r); ++j)
            for (int i = std::max(0, x - r); i < std::min(f.width(), x + r); ++i) {
                const QRgb p = f.pixel(i, j);
                n += std::abs(qRed(p) - qRed(c)) + std::abs(qGreen(p) - qGreen(c)) + std::abs(qBlue(p) - qBlue(c)) < 40;
            }
        return n;
    }

    MainCharacter& Avatar() { return *theEngine.mainCharacter; }

    std::unique_ptr<FrameWidget> widget;
    DisplayState saved;
};

TEST_F(SceneFrameTest, StreetWithBuildingsExitsPeopleAndTheAvatarWalking)
{
    StartScreen(0);
    host.AddExit("north", "北门", "north");
    host.AddExit("east", "东门", "east");
    host.AddExit("south", "南门", "south");
    host.AddExit("west", "西门", "west");
    host.AddExit("kezhan", "客栈", ""); // the map's door entry is named like it
    host.AddExit("alley", "小巷", "northeast"); // not on the map: made beside it
    host.AddPerson(1, "玩家", 1, true);
    EnterRoom("扬州大街", "扬州大街");
    Avatar().x = 300;
    Avatar().y = 300;
    TheMap().FollowAvatar();
    AddCrowd(300, 280);
    Render(6);
    const QImage room = Save("scene-room.png");
    // The banner box in the upper fifth, the street below it, names above heads.
    EXPECT_GT(Near(room, 192, 64, 20, qRgb(16, 22, 34)), 100) << "banner";
    const Actor* first = ActorManager::Current()->FindActor(100);
    const int hx = first->x - theEngine.cameraX, hy = first->y - theEngine.cameraY - 64 - 6;
    EXPECT_GT(Near(room, hx, hy, 14, qRgb(13, 240, 141)), 5) << "a user's name in green";
    const MapEntry* door = nullptr;
    for (const MapEntry& m : TheMap().entries)
        door = m.name == "kezhan" ? &m : door;
    ASSERT_NE(door, nullptr);
    EXPECT_GT(Near(room, door->CentreX() - theEngine.cameraX, door->CentreY() - theEngine.cameraY, 6,
                   qRgb(32, 28, 24)),
              3)
        << "the inn's label on its plate";

    // After the banner: a click on the road, the avatar half way there.
    now += 2500;
    TheMap().OnLButtonDown(300, 60);
    Render(12);
    ASSERT_EQ(Avatar().state, Actor::kWalk);
    const QImage walk = Save("scene-walk.png");
    EXPECT_NE(walk, room);
}

TEST_F(SceneFrameTest, HoveredExitFollowsTheMouse)
{
    StartScreen(0);
    host.AddExit("north", "北门", "north");
    host.AddExit("east", "东门大街", "east");
    host.AddPerson(1, "玩家", 0, true);
    EnterRoom("扬州大街", "扬州大街");
    Avatar().x = 860;
    Avatar().y = 330;
    TheMap().FollowAvatar();
    now += 2500; // no banner
    Render(6);
    const QImage plain = Save("scene-exits.png");
    const MapEntry* east = nullptr;
    for (const MapEntry& m : TheMap().entries)
        east = m.name == "east" ? &m : east;
    ASSERT_NE(east, nullptr);
    host.mouseKnown = true;
    host.mouseX = east->CentreX() - theEngine.cameraX - 6;
    host.mouseY = east->CentreY() - theEngine.cameraY + 10;
    Render(1);
    const QImage hover = Save("scene-hover.png");
    EXPECT_EQ(TheMap().hoveredExitName, "east");
    EXPECT_EQ(TheMap().hoverLabel, "东门大街");
    int changed = 0;
    for (int y = host.mouseY - 12; y < host.mouseY + 12; ++y)
        for (int x = host.mouseX - 40; x < host.mouseX + 40; ++x)
            changed += hover.pixel(x, y) != plain.pixel(x, y);
    EXPECT_GT(changed, 200) << "the plate at 70 % and the label at the mouse";
}

TEST_F(SceneFrameTest, ARoomSmallerThanTheViewAndAScaledView)
{
    StartScreen(0);
    host.AddExit("out", "扬州大街", "south");
    host.AddExit("window", "窗外", "north"); // not on the map: made at the top
    host.AddPerson(1, "玩家", 0, true);
    EnterRoom("小屋", "小屋");
    Render(6);
    const QImage small = Save("scene-small.png");
    EXPECT_EQ(small.pixel(10, 10) & 0xFFFFFF, 0u) << "black beside the map";

    // Display mode 2: the view doubled, the overlay drawn at window size.
    ReleaseEngine();
    ResetEngineState();
    auto* layer = new ObjectLayer;
    theEngine.objectLayer = layer;
    theEngine.map = new Map;
    StartScreen(2);
    EnterRoom("扬州大街", "扬州大街");
    AddCrowd(512, 312);
    Render(6);
    const QImage large = Save("scene-room-mode2.png");
    EXPECT_EQ(large.width(), theDisplayState.viewWidth);
    EXPECT_GT(Near(large, theDisplayState.viewWidth / 2, theDisplayState.viewHeight / 5, 30, qRgb(16, 22, 34)), 400)
        << "the banner at window size";
}

} // namespace

}  // namespace kestrin
