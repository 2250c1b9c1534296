/*
 * Runs the client against a local test server and checks the walking features through the widgets
 * a player uses. The fixture starts the server, writes the client's data folder, logs in through a
 * filled-in dialog and waits until the first room is known. The tests then type commands, click
 * the scene, the mini map or the map window, and compare two sides: the client's state and the
 * lines the server received. Engine flags, the map window's view state and the frame clock are
 * global, so SetUp resets what it relies on and TearDown detaches the clock. Results that depend
 * on a server reply are polled for up to eight seconds.
 */
#include "kestrin/shell/ChatDlg.h"
#include "kestrin/shell/ClientApp.h"
#include "kestrin/shell/ColorRichEdit.h"
#include "kestrin/shell/GameWnd.h"
#include "kestrin/shell/LoginDlg.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/walk/qt/MapWnd.h"
#include "kestrin/walk/qt/MiniMap.h"
#include "kestrin/shell/OutputDlg.h"
#include "kestrin/menus/qt/PopupMenuDlg.h"
#include "kestrin/menus/qt/TradeDlg.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/walk/qt/WalkBinding.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/view/FrameDriver.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/TimerSet.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace testserver;

namespace kestrin {
using namespace ::platform;

namespace {

// Reads the bytes unchanged, since binary mode keeps line ends as they are. A file that cannot be
// opened gives an empty string, not an error.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The client logged in to the stand-in playing the demo world, with the
// demo's walking data beside the program.
class WalkingClient : public ::testing::Test {
protected:
    // A failed ASSERT here leaves SetUp early and gtest skips the test body, but TearDown still
    // runs; that is why TearDown checks app before using it.
    void SetUp() override
    {
        ShellApp();
        // These are globals that outlive a fixture, so values left by the previous test in the
        // same process have to be cleared before the client starts.
        AppActive = SessionStarted = PreLoginRender = SceneEntered = ClientClosing = ManualReconnect = 0;
        MapWnd::State() = MapWnd::ViewState{};
        ASSERT_TRUE(game.LoadScenario("world cunkou\n" + FileText(WALK_DEMO_WORLD)));
        ASSERT_TRUE(game.Start());
        // Both files must be in the folder before the client is built on it. Without
        // overwrite_existing, copy_file would throw if a file of that name were already there.
        for (const char* name : {"rooms.dat", "webmap.json"})
            std::filesystem::copy_file(std::string(SUITE_WALKDATA_DIR) + "/demo/" + name, dir.Join(name),
                                       std::filesystem::copy_options::overwrite_existing);
        // Written after game.Start() so that the running server's port goes into the line. The
        // stream is a temporary, so the file is flushed and closed by the end of this statement,
        // before the client starts.
        std::ofstream(dir.Join("clientlist.txt"), std::ios::binary)
            << "127.0.0.1:" << game.Port() << ":6500:Walk\r\n";
        // Frame time comes from the now member and moves only when a test adds to it. The lambda
        // holds this, so the clock has to be detached before the fixture is destroyed.
        SetFrameClock([this] { return now; });
        ClientApp::Options o;
        o.folder = dir.Path();
        o.changeFolder = false;
        o.site = "";
        o.boxes = &boxes;
        // Takes the place of a user at the login dialog: fills both fields, calls OnOK directly
        // and hands back the dialog's own result.
        o.runLogin = [](LoginDlg& dlg) {
            dlg.findChild<QLineEdit*>("account")->setText("1");
            dlg.findChild<QLineEdit*>("password")->setText("p");
            dlg.OnOK();
            return dlg.result();
        };
        app = std::make_unique<ClientApp>(o);
        ASSERT_TRUE(app->InitInstance({}));
        // InitInstance succeeding does not yet mean the player is placed; tests may rely on the
        // first room only after this wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Walk().CurrentRoomKey() == "cunkou"; }, 8000));
    }
    void TearDown() override
    {
        MapWnd::DestroyMapWnd();
        // Null when SetUp stopped at an assertion before creating the client.
        if (app)
            app->ExitInstance();
        SetFrameClock(nullptr);
        ClientClosing = 0;
    }
    WalkBinding& Walk() { return app->Session().Walk(); }
    // keyClick delivers the key before it returns, so a caller can check the local effects of a
    // command on the next line; only effects that need the server have to be waited for.
    void Type(const char* gbk)
    {
        QLineEdit* edit = app->Main()->Chat()->Edit();
        edit->setText(QtText::FromGbk(gbk));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Searches the whole text of the general pane, so a message printed earlier in the same test
    // also counts.
    bool Shows(const char* gbk) const
    {
        return app->Main()->Output()->General()->toPlainText().contains(QtText::FromGbk(gbk));
    }
    // Keeps the order of arrival. The blanks on both sides matter: "812 go 0 小路" is collected,
    // while "!go 后院" would not be, since no blank stands before its "go".
    std::vector<std::string> Gos() const
    {
        std::vector<std::string> gos;
        for (const auto& line : game.Received())
            if (line.text.find(" go ") != std::string::npos)
                gos.push_back(line.text);
        return gos;
    }

    ScratchFolder dir{"walk"};
    TestServer game;
    MessageBoxRecorder boxes;
    uint32_t now = 1000;
    // Declared last and so destroyed first, while the message box recorder it points to, the
    // server and the folder still exist.
    std::unique_ptr<ClientApp> app;
};

TEST_F(WalkingClient, TypedGoWalksRoomByRoomToTheNamedRoom)
{
    MiniMap* mini = app->Main()->View()->findChild<MiniMap*>();
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(mini->isVisible());
    Type("!go 后院");
    // Printed while the command is handled, so no wait is needed. The 2 counts steps, not rooms:
    // 村口 to 小路, then 小路 to 后院.
    EXPECT_TRUE(Shows("【系统】开始自动寻路 -> 后院 (2)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Walk().CurrentRoomKey() == "xiaolu"; }, 8000));
    // Walking: the mini map grows and shows the road with its neighbours.
    QApplication::processEvents();
    EXPECT_EQ(mini->height(), 48);
    app->Main()->View()->grab().save(QString::fromStdString(ShotPath("kestrin-minimap.png")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("【系统】已经到达后院。"); }, 8000));
    EXPECT_EQ(Walk().CurrentRoomKey(), "houyuan");
    // Comparing the whole list also proves that no step was sent twice and none followed the
    // arrival.
    EXPECT_EQ(Gos(), (std::vector<std::string>{"812 go 0 小路", "812 go 0 后院"}));
    EXPECT_FALSE(Walk().Path().AutoPathIsActive());
    // An arrived walk must leave no timer running, or it would go on ticking with nothing to do.
    EXPECT_FALSE(app->Main()->Timers().IsActive(WalkBinding::kTimerId));
    // Nothing typed reached the server as a channel line.
    EXPECT_LT(game.FindLine("!go"), 0);
}

TEST_F(WalkingClient, ClickedExitWalksTheAvatarThereAndGoesThrough)
{
    // Frames need a clock that moves; each poll is 20 ms of it.
    const auto waitFor = [&](const std::function<bool()>& done) {
        return QTest::qWaitFor([&] {
            now += 20;
            return done();
        }, 8000);
    };
    Map* map = Map::Current();
    ASSERT_NE(map, nullptr);
    // The avatar, the actor list and actor 2001 turn up at different moments; the null checks come
    // first because the condition is polled before they exist.
    ASSERT_TRUE(waitFor([&] {
        return theEngine.mainCharacter && ActorManager::Current() && ActorManager::Current()->FindActor(2001) &&
               !map->busy;
    }));
    EXPECT_EQ(map->currentRoomId, "cunkou");
    EXPECT_EQ(theEngine.FightMode, 0);
    const auto north = std::find_if(map->entries.begin(), map->entries.end(),
                                    [](const MapEntry& m) { return m.IsExit() && m.name == "north"; });
    // Stops the test before the end iterator could be dereferenced for the click position.
    ASSERT_NE(north, map->entries.end());
    // Frames until the village head has wandered out from behind the avatar, for the picture.
    const Actor* head = ActorManager::Current()->FindActor(2001);
    // Runs at least 30 frames and at most 400. From frame 30 on it stops once the two are 40 or
    // more apart in x: a distance of 39 goes on, 40 ends it. The upper bound keeps an actor that
    // stays put from hanging the test.
    for (int frame = 0; frame < 400 && (frame < 30 || std::abs(head->x - theEngine.mainCharacter->x) < 40); ++frame) {
        now += 40;
        QTest::qWait(5);
    }
    app->Main()->grab().save(QString::fromStdString(ShotPath("kestrin-scene-room.png")));

    Character* player = app->Session().Player();
    ASSERT_NE(player, nullptr);
    const std::string loc =
        "812 loc 0 " + std::to_string(player->GetInt("x")) + " " + std::to_string(player->GetInt("y"));
    // FindLine gives an index into Received(), negative when no line contains the text, so two
    // results can be compared to tell which line came first.
    const int locAt = game.FindLine(loc);
    ASSERT_GE(locAt, 0) << loc;
    EXPECT_EQ(theEngine.mainCharacter->x, player->GetInt("x"));

    // Entries are in map coordinates and clicks in view coordinates, so the camera offset is taken
    // off: a centre at x 500 with the camera at 300 is clicked at 200.
    const QPoint click(north->CentreX() - theEngine.cameraX, north->CentreY() - theEngine.cameraY);
    QTest::mouseClick(app->Main()->View(), Qt::LeftButton, {}, click);
    // The click starts the walk; the "go" is a separate event, waited for below.
    EXPECT_TRUE(map->walkToExit);
    EXPECT_EQ(theEngine.mainCharacter->state, Actor::kWalk);
    ASSERT_TRUE(waitFor([&] { return game.FindLine("go 0 north") >= 0; }));
    const std::vector<TestServer::ReceivedLine> lines = game.Received();
    const int goAt = game.FindLine("go 0 north");
    EXPECT_EQ(lines[static_cast<std::size_t>(goAt)].text, "812 go 0 north");
    // The server has to know where the player stands before it is asked to move them through the
    // exit.
    EXPECT_LT(locAt, goAt);
    EXPECT_EQ(Gos(), std::vector<std::string>{"812 go 0 north"});
    // The next room's record loads its scene.
    ASSERT_TRUE(waitFor([&] { return map->currentRoomId == "xiaolu"; }));
    EXPECT_EQ(Walk().CurrentRoomKey(), "xiaolu");
}

// The same click on the north exit that starts a walk in the test above must do nothing but close
// the popup and show a notice while the trade dialog is up.
TEST_F(WalkingClient, SceneClicksSelectOpenMenusAndWaitForTheTradeDialog)
{
    ASSERT_TRUE(QTest::qWaitFor([&] {
        now += 20;
        return theEngine.mainCharacter && ActorManager::Current() && ActorManager::Current()->FindActor(2001);
    }, 8000));
    Map* map = Map::Current();
    ASSERT_NE(map, nullptr);
    GameWnd* view = app->Main()->View();
    const Actor* head = ActorManager::Current()->FindActor(2001);
    // Aims 8 above the actor's own y, then takes off the camera offset as for exits.
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(head->x - theEngine.cameraX, head->y - 8 - theEngine.cameraY));
    EXPECT_EQ(app->Session().SelectedId(), 2001);
    ASSERT_TRUE(app->Main()->IsPopupVisible());
    EXPECT_EQ(app->Main()->Popup()->Title(), "老村长");

    // With the trade dialog up a click only selects and asks for it to be closed.
    app->Main()->Trade()->show();
    const auto north = std::find_if(map->entries.begin(), map->entries.end(),
                                    [](const MapEntry& m) { return m.IsExit() && m.name == "north"; });
    ASSERT_NE(north, map->entries.end());
    QTest::mouseClick(view, Qt::LeftButton, {},
                      QPoint(north->CentreX() - theEngine.cameraX, north->CentreY() - theEngine.cameraY));
    EXPECT_FALSE(app->Main()->IsPopupVisible());
    EXPECT_EQ(map->noticeText, "请先关闭窗口");
    EXPECT_FALSE(map->walkToExit);
    EXPECT_NE(theEngine.mainCharacter->state, Actor::kWalk);
    app->Main()->Trade()->hide();

    // F3 switches running off and the caption says where the player is.
    ASSERT_EQ(theEngine.RunMode, 1);
    QTest::keyClick(view, Qt::Key_F3);
    EXPECT_EQ(theEngine.RunMode, 0);
    EXPECT_TRUE(app->Main()->windowTitle().startsWith(QtText::FromGbk("当前场景：村口")));
}

TEST_F(WalkingClient, AutomaticWalkAndTheExitWalkGiveWayToEachOther)
{
    ASSERT_TRUE(QTest::qWaitFor([&] {
        now += 20;
        return theEngine.mainCharacter && Map::Current() && !Map::Current()->busy;
    }, 8000));
    Map* map = Map::Current();
    GameWnd* view = app->Main()->View();
    // Looked up again at each call, because the player leaves the room and returns before it is
    // used. (-1, -1) means there is no north exit, and is ruled out before the click.
    const auto exitPoint = [&] {
        const auto north = std::find_if(map->entries.begin(), map->entries.end(),
                                        [](const MapEntry& m) { return m.IsExit() && m.name == "north"; });
        return north == map->entries.end()
                   ? QPoint(-1, -1)
                   : QPoint(north->CentreX() - theEngine.cameraX, north->CentreY() - theEngine.cameraY);
    };

    // A click on the scene while walking automatically stops the walk, and says so.
    Type("!go 后院");
    ASSERT_TRUE(Walk().Path().AutoPathIsActive());
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(200, 300));
    EXPECT_FALSE(Walk().Path().AutoPathIsActive());
    EXPECT_TRUE(Shows("【系统】已取消自动寻路。"));
    // The first step had already gone out when the click cancelled the walk, so the player still
    // arrives in the next room.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Walk().CurrentRoomKey() == "xiaolu"; }, 8000));

    // Back in the first room: an exit is clicked, then a step of the automatic walk
    // goes out first and the scene drops its own "go".
    Type("!go 村口");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        now += 20;
        // The walk must be over as well as the room loaded; with a walk still active, the next
        // click would cancel it instead of choosing the exit.
        return Walk().CurrentRoomKey() == "cunkou" && !map->busy && !Walk().Path().AutoPathIsActive();
    }, 8000));
    ASSERT_NE(exitPoint(), QPoint(-1, -1));
    QTest::mouseClick(view, Qt::LeftButton, {}, exitPoint());
    ASSERT_TRUE(map->walkToExit);
    Type("!go 后院");
    EXPECT_FALSE(map->walkToExit);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        now += 20;
        // The first walk to 后院 was cancelled, so this message can come only from the second one.
        return Shows("【系统】已经到达后院。");
    }, 8000));
    // Steps of the automatic walk name the room, as in "go 0 小路", so they cannot match this text.
    EXPECT_LT(game.FindLine("go 0 north"), 0);
}

TEST_F(WalkingClient, WideRoomFinishesItsBackgroundOnTheWindowTimer)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return Map::Current() && !Map::Current()->busy; }, 8000));
    Map* map = Map::Current();
    // The inn has no map folder of its own; its stand-by map is wider than one load draws.
    app->Session().SendCommandLine("go 0 east");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        now += 20;
        return map->currentRoomId == "kezhan" && !map->busy;
    }, 8000));
    EXPECT_EQ(map->mapName, "扬州客店");
    ASSERT_GT(map->width, 34);
    // now is not advanced here, so the remaining columns have to come from the window's timer and
    // not from frames.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !map->moreToRender; }, 8000));
    EXPECT_EQ(map->nextColumn, map->width);
    EXPECT_FALSE(app->Main()->Timers().IsActive(MainWnd::kSceneSlice));
}

TEST_F(WalkingClient, GoStopMidwayStopsTheWalk)
{
    Type("!go 后院");
    // Waits for exactly one step so that the stop falls between the first and the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Gos().size() == 1; }, 8000));
    Type("!gostop");
    EXPECT_TRUE(Shows("【系统】已取消自动寻路。"));
    EXPECT_FALSE(Walk().Path().AutoPathIsActive());
    EXPECT_FALSE(app->Main()->Timers().IsActive(WalkBinding::kTimerId));
    // The step already sent still moves the player; no further step follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Walk().CurrentRoomKey() == "xiaolu"; }, 8000));
    // Plays a tick that arrives after the stop; it must not send another step.
    app->Main()->OnTimer(WalkBinding::kTimerId);
    // Serves as a marker: lines arrive in the order sent, so once "look" is there, a step sent by
    // the tick above would be in the list too.
    Type("look");
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.FindLine("look") >= 0; }, 8000));
    EXPECT_EQ(Gos(), std::vector<std::string>{"812 go 0 小路"});
}

// The button next to the chat line ends a walk with the same message as !gostop and a click on the
// scene.
TEST_F(WalkingClient, PathButtonStopsAWalk)
{
    Type("!go 后院");
    ASSERT_TRUE(Walk().Path().AutoPathIsActive());
    QTest::mouseClick(app->Main()->Chat()->findChild<QPushButton*>("pathButton"), Qt::LeftButton);
    EXPECT_FALSE(Walk().Path().AutoPathIsActive());
    EXPECT_TRUE(Shows("【系统】已取消自动寻路。"));
}

TEST_F(WalkingClient, MapWindowPreviewsAndWalksToAClickedRoom)
{
    MiniMap* mini = app->Main()->View()->findChild<MiniMap*>();
    ASSERT_NE(mini, nullptr);
    QTest::mouseClick(mini, Qt::LeftButton, {}, QPoint(10, 10));
    MapWnd* map = MapWnd::Instance();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_FALSE(app->Main()->Output()->isVisible());
    EXPECT_FALSE(app->Main()->View()->isVisible());
    ASSERT_TRUE(theFrameHooks.isMapWndOpen);
    EXPECT_TRUE(theFrameHooks.isMapWndOpen());
    map->grab();  // paints: labels and buttons are laid out

    // A reference to the live state, so the checks below see each change without fetching it
    // again. Its labels and button rectangles are filled by painting, hence a grab() before clicks
    // on newly laid out parts.
    MapWnd::ViewState& s = MapWnd::State();
    // The scene view keeps to the area names around the village gate.
    EXPECT_EQ(s.shown.size(), 3u);
    // Set away from 1 so that the reset by PreviewRoute can be seen.
    s.zoom = 2;
    // A route that leaves the scene view turns to the whole map.
    map->PreviewRoute("后院");
    EXPECT_EQ(s.view, 1);
    EXPECT_EQ(s.zoom, 1);
    map->grab();
    EXPECT_EQ(s.shown.size(), 4u);
    // Cancel drops the choice and the route but leaves the window open for the clicks that follow.
    QTest::mouseClick(map, Qt::LeftButton, {}, s.cancel.center());
    EXPECT_FALSE(s.chosen);
    EXPECT_TRUE(s.route.empty());
    QTest::mouseClick(map, Qt::LeftButton, {}, s.header[0].center());  // 场景地图
    EXPECT_EQ(s.view, 0);
    QTest::mouseClick(map, Qt::LeftButton, {}, s.header[1].center());  // 全地图
    EXPECT_EQ(s.view, 1);
    // The view has changed, so the labels must be laid out again before one is searched for.
    map->grab();
    const auto label = std::find_if(s.labels.begin(), s.labels.end(), [&](const auto& l) {
        return std::string(Walk().Map().Node(l.node).name) == "后院";
    });
    ASSERT_NE(label, s.labels.end());
    QTest::mouseClick(map, Qt::LeftButton, {}, label->rect.center());
    EXPECT_TRUE(s.chosen);
    // The route includes the starting room, so three names make two steps.
    EXPECT_EQ(s.steps, 2);
    EXPECT_EQ(s.route, (std::vector<std::string>{"村口", "小路", "后院"}));
    map->grab().save(QString::fromStdString(ShotPath("kestrin-mapwnd.png")));

    QTest::mouseClick(map, Qt::LeftButton, {}, s.ok.center());
    EXPECT_TRUE(Walk().Path().AutoPathIsActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shows("【系统】已经到达后院。"); }, 8000));
    EXPECT_EQ(Gos(), (std::vector<std::string>{"812 go 0 小路", "812 go 0 后院"}));

    map->grab();
    QTest::mouseClick(map, Qt::LeftButton, {}, s.header[3].center());  // 关闭
    // Closing may need the event loop, so it is polled for up to two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!MapWnd::IsMapWndOpen(), 2000);
    EXPECT_FALSE(theFrameHooks.isMapWndOpen());
    EXPECT_TRUE(app->Main()->Output()->isVisible());
    EXPECT_TRUE(app->Main()->View()->isVisible());
}

TEST_F(WalkingClient, AFightClosesTheMapWindowAndHidesTheMiniMap)
{
    MiniMap* mini = app->Main()->View()->findChild<MiniMap*>();
    ASSERT_NE(mini, nullptr);
    QTest::mouseClick(mini, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(MapWnd::IsMapWndOpen());
    theEngine.InWorld = 1;
    theEngine.FightMode = 1;
    // The flags are set by hand; Notify makes the walk code act on them, and the window is gone by
    // the time it returns.
    Walk().Notify();
    EXPECT_FALSE(MapWnd::IsMapWndOpen());
    EXPECT_FALSE(mini->isVisible());
    EXPECT_TRUE(app->Main()->Output()->isVisible());
    // No click opens it while fighting.
    QTest::mouseClick(mini, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(MapWnd::IsMapWndOpen());
    theEngine.FightMode = 0;
    Walk().Notify();
    EXPECT_TRUE(mini->isVisible());
    // theEngine outlives the test, so the flag is put back for the next one.
    theEngine.InWorld = 0;
}

} // namespace

}  // namespace kestrin
