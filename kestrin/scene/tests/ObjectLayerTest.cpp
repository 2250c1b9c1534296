// Ground objects: the picture table, scattering, animation, hits and labels.
#include "kestrin/state/DisplayState.h"
#include "kestrin/scene/Actor.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/scene/LabelFonts.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/scene/tests/SceneFixture.h"

#include <gtest/gtest.h>

namespace kestrin {

namespace {

// AddItem only fills the session data held by host. An item lies on the ground once
// Layer().AddObject is called with its id, so the tests do both, in that order.
class ObjectLayerTest : public SceneFixture {
protected:
    void AddItem(int32_t id, const std::string& name, int32_t icon)
    {
        // Indexing creates the object when it is new and overwrites it otherwise, so a test can
        // reuse an id with another icon.
        host.objects[id].ints["object"] = id;
        host.objects[id].ints["icon"] = icon;
        host.objects[id].strings["name"] = name;
    }
    // Draws the layer at animation clock value clock.
    void DrawAt(int clock)
    {
        // The clock is set outright, so a test picks the values at which animation ticks fall.
        // Frame would raise it by one and draw the whole map.
        theEngine.AnimationClock = clock;
        Layer().DrawAll(view.data(), 384, &canvas);
    }
};

TEST_F(ObjectLayerTest, ItemsScatterOverWalkableGroundAroundTheStandardPoint)
{
    TheMap().EnterScene("无人岛", "岛");
    EXPECT_EQ(Layer().OriginX(), 192);
    EXPECT_EQ(Layer().OriginY(), 200);
    for (int id = 1; id <= 20; ++id) {
        AddItem(100 + id, "战斗" + std::to_string(id), 1);
        Layer().AddObject(100 + id);
    }
    Layer().AddObject(999); // unknown to the session: nothing
    ASSERT_EQ(Layer().Objects().size(), 20u);
    const ObstacleGrid& grid = *ObstacleGrid::Current();
    for (const GroundObject& o : Layer().Objects()) {
        // An item must have the 16 by 16 pixels around it walkable, from 8 before its position to
        // 7 after. The origin itself is accepted without that condition.
        EXPECT_TRUE(grid.IsAreaWalkable(o.x - 8, o.y - 8, o.x + 7, o.y + 7) || (o.x == 192 && o.y == 200))
            << o.x << "," << o.y;
        // Horizontal offsets from the origin are even. The remainder is also 0 for items left of
        // it, where the offset is negative.
        EXPECT_EQ((o.x - 192) % 2, 0);
    }

    // The flag must be set before AddObject, which picks the position. In this mode the item stays
    // on the origin's row, 0 to 99 pixels to its right.
    theEngine.FightMode = 1;
    AddItem(200, "观战", 2);
    Layer().AddObject(200);
    const GroundObject* f = Layer().FindObject(200);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->y, 200);
    EXPECT_GE(f->x, 192);
    EXPECT_LT(f->x, 292);
}

TEST_F(ObjectLayerTest, FramesHitsAndRemoval)
{
    TheMap().EnterScene("无人岛", "岛");
    WriteFile("GameData/Object/Object.txt",
              "nums 3\r\nid 5\r\npath flag\r\nframe 4\r\ndelay 5\r\nid 6\r\npath dust\r\nframe 0\r\ndelay 0\r\n"
              "id 7\r\npath flag\r\nframe 4\r\ndelay 5\r\n");
    // A second layer reads the rewritten file. The fixture's own layer loaded its table in SetUp,
    // before the rewrite.
    ObjectLayer table;
    ASSERT_TRUE(table.LoadInfoTable("GameData\\Object\\Object.txt"));
    ASSERT_NE(table.FindInfo(6), nullptr);
    EXPECT_EQ(table.FindInfo(5)->frameCount, 4);
    EXPECT_EQ(table.FindInfo(8), nullptr);

    Layer().SetOrigin(100, 100);
    // A name of 80 characters goes in and 63 are kept.
    AddItem(1, std::string(80, 'n'), 1);
    Layer().AddObject(1);
    Layer().AddObject(1); // two items of one object
    // Objects() is read-only, so the cast lets the test put the item at a known place. The
    // reference points into the vector and is not used once RemoveObject has changed it.
    GroundObject& first = const_cast<GroundObject&>(Layer().Objects()[0]);
    EXPECT_EQ(first.name.size(), 63u);
    first.x = 50;
    first.y = 60;
    // The hit area is 32 pixels wide: from x 50 it reaches 81, and 82 is outside. The second check
    // only rules out this item, since the other one was scattered and could lie there.
    EXPECT_EQ(Layer().HitTest(50 + 31, 60 + 31), &first);
    EXPECT_NE(Layer().HitTest(50 + 32, 60), &first);
    // Both entries carry id 1, and each call takes away just one of them.
    Layer().RemoveObject(1);
    ASSERT_EQ(Layer().Objects().size(), 1u);
    Layer().RemoveObject(1);
    EXPECT_TRUE(Layer().Objects().empty());
    Layer().RemoveObject(1); // nothing left: nothing happens
}

TEST_F(ObjectLayerTest, TicksAdvanceEveryThirdClockAndOffScreenItemsGetNoLabel)
{
    TheMap().EnterScene("无人岛", "岛");
    AddItem(1, "旗", 1); // flag: 4 frames
    AddItem(2, "远", 1);
    Layer().AddObject(1);
    Layer().AddObject(2);
    // Positions are set by hand: one item inside the 384 pixel wide view, one far to its right.
    auto& items = const_cast<std::vector<GroundObject>&>(Layer().Objects());
    items[0].x = 100;
    items[0].y = 100;
    items[1].x = 2000;
    items[1].y = 100;
    int clock = 3;
    for (int i = 0; i < 9; ++i)
        DrawAt(clock++); // clocks 3..11: advances at 3, 6, 9
    EXPECT_EQ(items[0].tick, 3);
    EXPECT_EQ(items[1].tick, 3) << "an item off screen still ticks";
    EXPECT_EQ(canvas.TextsOf("远").size(), 0u);
    // The label is drawn on all nine draws, not just on the three that advance the tick.
    EXPECT_EQ(canvas.TextsOf("旗").size(), 9u);
    const RecordingCanvas::Text label = canvas.TextsOf("旗").back();
    // 12 / 3 is 4, so the label starts at x 96. Its bottom edge is the item's own y, which keeps
    // the text above the picture.
    EXPECT_EQ(label.rect.left, 100 - 12 / 3);
    EXPECT_EQ(label.rect.bottom, 100);
    EXPECT_EQ(label.colour.red, 255);
    EXPECT_EQ(label.colour.green, 215);
}

// A table row without frames or delay, or an icon without a row, is not drawn;
// the item is kept and still hit.
TEST_F(ObjectLayerTest, RowsWithoutFramesOrDelayAndUnknownIconsAreKeptUndrawn)
{
    WriteFile("GameData/Object/Object.txt",
              "nums 4\r\nid 3\r\npath dust\r\nframe 0\r\ndelay 5\r\nid 4\r\npath dust\r\nframe 4\r\ndelay 0\r\n"
              "id 5\r\npath dust\r\nframe -1\r\ndelay 5\r\nid 6\r\npath dust\r\nframe 4\r\ndelay 5\r\n");
    // The layer from SetUp holds the old table, so the engine is released and rebuilt with a layer
    // that reads the new rows. As in SetUp, the layer is in place before the map is made.
    ReleaseEngine();
    auto* layer = new ObjectLayer;
    ASSERT_TRUE(layer->LoadInfoTable("GameData\\Object\\Object.txt"));
    theEngine.objectLayer = layer;
    theEngine.map = new Map;
    TheMap().EnterScene("无人岛", "岛");
    struct Case {
        const char* name;
        int32_t icon;
        bool drawn;
    };
    const Case cases[] = {
        {"no frames", 3, false}, {"no delay", 4, false}, {"negative frames", 5, false},
        {"no table row", 42, false}, {"four frames of five ticks", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no items, no recorded texts and a black view, so index 0 is the
        // new item and the counts belong to this case alone.
        Layer().Clear();
        canvas.Clear();
        std::fill(view.begin(), view.end(), 0xFF000000u);
        AddItem(1, "尘", c.icon);
        Layer().AddObject(1);
        GroundObject& o = const_cast<GroundObject&>(Layer().Objects()[0]);
        o.x = 120;
        o.y = 120;
        // The cases run at clocks 3, 6, 9, 12 and 15. All are multiples of three, where a drawn
        // item advances, so a tick of 0 shows that the row was skipped and not that the clock was
        // wrong.
        DrawAt(3 * (static_cast<int>(&c - cases) + 1));
        EXPECT_EQ(canvas.TextsOf("尘").size(), c.drawn ? 1u : 0u);
        // Only the layer was drawn on the black view, so a pixel of another colour came from the
        // item. More than 100 of the 768 examined must have changed.
        int painted = 0;
        for (int y = 120; y < 120 + 32; ++y)
            for (int x = 120; x < 120 + 24; ++x)
                painted += Pixel(x, y) != 0xFF000000u;
        EXPECT_EQ(painted > 100, c.drawn);
        EXPECT_EQ(o.tick, c.drawn ? 1 : 0);
        EXPECT_EQ(Layer().HitTest(121, 121), &o);
        EXPECT_NE(Layer().FindObject(1), nullptr);
    }
}

// New label fonts: names measured with the old ones are measured again.
TEST_F(ObjectLayerTest, NewLabelFontsHaveEveryLabelMeasuredAgain)
{
    EnterRoom("无人岛", "岛");
    host.AddPerson(2, "路人", 0, false);
    ActorManager::Current()->AddNpc(2);
    AddItem(3, "旗", 1);
    Layer().AddObject(3);
    TheMap().hoverWidth = 40; // as measured for a hovered exit
    Frame();
    // Reads the widths afresh at each call: the actors first, then the one ground object.
    const auto labelsMeasured = [&] {
        std::vector<int32_t> widths;
        for (const auto& a : ActorManager::Current()->Actors())
            widths.push_back(a->labelWidth);
        widths.push_back(Layer().Objects()[0].labelWidth);
        return widths;
    };
    // Every label must have a width before the fonts change, or the later check for -1, the mark
    // of an unmeasured label, would prove nothing.
    for (int32_t w : labelsMeasured())
        ASSERT_GE(w, 0);

    theDisplayState.ApplyDisplayMode(2);
    CreateUiFonts(96);
    for (int32_t w : labelsMeasured())
        EXPECT_EQ(w, -1);
    EXPECT_EQ(TheMap().hoverWidth, -1);
    ASSERT_NE(PlainLabelFont(), nullptr);
    // In whole numbers 900 * 9 / 520 is 15, and MulDiv(15, 96, 72) makes that 20 pixels.
    EXPECT_EQ(PlainLabelFont()->pixelHeight, MulDiv(900 * 9 / 520, 96, 72));
    EXPECT_EQ(PlainLabelFont()->face, "SimSun");
    EXPECT_TRUE(dynamic_cast<const CanvasFont*>(theEngine.LabelFontBold)->bold);
    const int before = canvas.measured;
    Frame();
    EXPECT_GE(canvas.measured, before + 3) << "two actors and one ground object";
    // The display state is a global outside theEngine, so the test puts its defaults back for the
    // tests that follow.
    theDisplayState = DisplayState();
}

} // namespace

}  // namespace kestrin
