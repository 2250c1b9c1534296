/*
 * Drives a real map window over a generated world of 2048 rooms and checks zoom limits, room
 * selection, label thinning and the difference between click and drag. The window's ViewState is
 * shared static data, so the tests read results from it after each action. Painting fills the
 * shown rooms and labels, which is why grab() comes before any look at them.
 */
#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/walk/qt/MapWnd.h"
#include "kestrin/walk/qt/WalkBinding.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/qt/tests/ShotPath.h"
#include "platform/ui/qt/tests/TestApp.h"
#include "tools/WalkDataGenerator.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

namespace kestrin {
using namespace ::platform;

namespace {

// A map window of its own over the large generated world.
class LargeMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramFolder::Override(std::string(SUITE_WALKDATA_DIR) + "/large");
        // The state outlives a window, so zoom, pan or a target from an earlier test would
        // otherwise leak into this one.
        MapWnd::State() = MapWnd::ViewState{};
        walk.Path().SetCurrentRoom(WalkDataGenerator::LargeRoomName(10 * 64 + 10), "");
        parent.resize(635, 520);
        map = new MapWnd(&parent, walk);
        map->setGeometry(0, 0, 635, 520);
        parent.show();
    }
    void TearDown() override { ProgramFolder::Override(""); }

    QApplication& app = TestApp();
    GameConnection connection;
    WalkBinding walk{connection};
    // Declared after walk so that it is destroyed first: it owns the map window, which holds a
    // reference to walk.
    QWidget parent;
    MapWnd* map = nullptr;
};

TEST_F(LargeMap, ZoomStopsAtItsLimitsAndScalesThePan)
{
    MapWnd::ViewState& s = MapWnd::State();
    s.panX = 10;
    MapWnd::Zoom(1.4f);
    EXPECT_FLOAT_EQ(s.zoom, 1.4f);
    EXPECT_FLOAT_EQ(s.panX, 14);
    // Six more steps reach about 7.5 and the seventh would pass 8. Back down, eight steps of 1/1.4
    // would give 0.54, so twenty are enough to meet either limit.
    for (int i = 0; i < 20; ++i)
        MapWnd::Zoom(1.4f);
    EXPECT_FLOAT_EQ(s.zoom, 8);
    for (int i = 0; i < 20; ++i)
        MapWnd::Zoom(0.71428573f);
    EXPECT_FLOAT_EQ(s.zoom, 0.55f);
}

TEST_F(LargeMap, SceneViewShowsTheAreaAndWholeMapOneLabelPerCell)
{
    MapWnd::ViewState& s = MapWnd::State();
    map->grab();
    // Scene view: breadth-first to depth 20 within the "荒原" prefix, at most 400.
    EXPECT_EQ(s.shown.size(), 400u);
    EXPECT_EQ(s.shown.front(), 10 * 64 + 10);

    map->RunCommand(MapWnd::kWholeMap);
    map->grab().save(QString::fromStdString(ShotPath(SHOT_DIR, "kestrin-mapwnd-large.png")));
    EXPECT_EQ(s.shown.size(), 2048u);
    // Must match the area the window draws into. At 612 by 459 pixels it holds at most 10 by 29
    // cells of 64 by 16.
    const QRect content(QPoint(12, 52), QPoint(623, 510));
    std::set<std::pair<int, int>> cells;
    bool current = false;
    for (const auto& l : s.labels) {
        current = current || l.node == 10 * 64 + 10;
        const QPoint pt = map->ProjectMapNode(l.node, content);
        // The current room is exempt, as its label may share a cell with another.
        if (l.node != 10 * 64 + 10)
            EXPECT_TRUE(cells.insert({(pt.x() - 12) / 64, (pt.y() - 52) / 16}).second) << l.node;
    }
    EXPECT_TRUE(current);
    EXPECT_LT(s.labels.size(), 2048u);
    EXPECT_GT(s.labels.size(), 50u);
}

TEST_F(LargeMap, ShortDragSelectsLongDragOnlyPans)
{
    MapWnd::ViewState& s = MapWnd::State();
    map->grab();
    ASSERT_FALSE(s.labels.empty());
    const auto& far = s.labels.back();
    // Copied before the events, because far refers into s.labels and a repaint may rebuild that
    // list.
    const QPoint at = far.rect.center();
    QTest::mousePress(map, Qt::LeftButton, {}, at);
    QTest::mouseMove(map, at + QPoint(20, 0));
    QTest::mouseRelease(map, Qt::LeftButton, {}, at + QPoint(20, 0));
    EXPECT_FALSE(s.chosen);
    EXPECT_FLOAT_EQ(s.panX, 20);

    // Undoes the first drag, then repaints so the label rectangles match the reset pan.
    s.panX = 0;
    map->grab();
    const MapWnd::ViewState::Label label = s.labels.back();
    // Moving by two pixels each way still counts as a click, so the release selects the room.
    QTest::mousePress(map, Qt::LeftButton, {}, label.rect.center());
    QTest::mouseMove(map, label.rect.center() + QPoint(2, 2));
    QTest::mouseRelease(map, Qt::LeftButton, {}, label.rect.center() + QPoint(2, 2));
    EXPECT_TRUE(s.chosen);
    EXPECT_EQ(s.target, walk.Map().Node(label.node).name);
    EXPECT_GT(s.steps, 0);
    EXPECT_EQ(s.route.front(), WalkDataGenerator::LargeRoomName(10 * 64 + 10));
}

} // namespace

}  // namespace kestrin
