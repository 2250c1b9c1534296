// Items, their order, the hit test and the window's geometry.
#include "pellor/actionmenu/tests/MenuTestWorld.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

// The items go in by keys and must come out by order; both lists have the same length.
struct SortCase {
    const char* name;
    std::vector<std::string> keys; // one item per key, its text the key with an 'x'
    std::vector<std::string> order;
};

TEST(ActionMenuModel, SortsByTheKeysOfItsFirstItem)
{
    // The cases separate number order from text order. "00" forces text, which puts "10" before
    // "2"; so does "-1", as numbers would give -1, 4, 30. The bytes B0 A1 must sort after 'b',
    // which a comparison of signed chars would reverse.
    const std::vector<SortCase> cases = {
            {"numeric", {"1", "10", "2"}, {"1", "2", "10"}},
            {"leading zero is numeric", {"01", "3", "2"}, {"01", "2", "3"}},
            {"a lone 0 is numeric", {"0", "10", "9"}, {"0", "9", "10"}},
            {"00 makes a text sort", {"00", "10", "2"}, {"00", "10", "2"}},
            {"later empty key makes a text sort", {"2", "10", ""}, {"", "10", "2"}},
            {"ties keep their order", {"5", "5", "1"}, {"1", "5", "5"}},
            {"text compares unsigned bytes", {"\xB0\xA1", "b", "a"}, {"a", "b", "\xB0\xA1"}},
            {"shop header first", {"-1", "30", "4"}, {"-1", "30", "4"}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld w;
        // Caption and command are both made from the key, so parallel arrays that fall out of step
        // during the sort are noticed.
        for (std::size_t i = 0; i < c.keys.size(); ++i)
            w.menu.AddItem(c.keys[i] + "x", static_cast<int64_t>(i), "cmd" + c.keys[i], c.keys[i]);
        w.menu.SortItems();
        // Has to stop the test on failure, because the loop indexes the arrays by the expected
        // size.
        ASSERT_EQ(w.menu.SortKeys.size(), c.order.size());
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(w.menu.SortKeys[i], c.order[i]);
            EXPECT_EQ(w.menu.ItemTexts[i], c.order[i] + "x");
            EXPECT_EQ(w.menu.ItemCommands[i], "cmd" + c.order[i]);
        }
    }
}

TEST(ActionMenuModel, AFirstItemWithoutAKeyTurnsSortingOff)
{
    MenuWorld w;
    w.menu.AddItem("b", 1, "", "");
    // The key on this second item is ignored: the first item had none, so nothing is recorded and
    // b stays before a.
    w.menu.AddItem("a", 2, "", "1");
    w.menu.SortItems();
    EXPECT_TRUE(w.menu.SortKeys.empty());
    EXPECT_EQ(w.menu.ItemTexts, (std::vector<std::string>{"b", "a"}));
    // Ids travel with their items through a sort.
    MenuWorld k;
    k.menu.AddItem("b", 20, "", "2");
    k.menu.AddItem("a", 10, "", "1");
    k.menu.SortItems();
    EXPECT_EQ(k.menu.ItemIds, (std::vector<int64_t>{10, 20}));
    // Clearing forgets the keys, so the next menu decides again.
    k.menu.ClearItems();
    k.menu.AddItem("c", 1, "", "");
    EXPECT_TRUE(k.menu.SortKeys.empty());
}

TEST(ActionMenuModel, HitTestCoversTheRowsAndTheBand)
{
    struct Case {
        const char* name;
        int zoom, x, y, row;
    };
    // At zoom 0 rows start at y 40 and are 16 high, and the band runs from x 15 to 210 inclusive.
    // So y 87 is (87 - 40) / 16 = row 2, and 88 is below the last of three. At zoom 4 the left
    // edge, top and row height each grow by 4, which puts y 64 in row 1.
    const Case cases[] = {
            {"first row", 0, 15, 40, 0},       {"left of band", 0, 14, 40, -1},
            {"right edge hits", 0, 210, 40, 0}, {"past right edge", 0, 211, 40, -1},
            {"above rows", 0, 100, 39, -1},    {"third row bottom", 0, 100, 40 + 3 * 16 - 1, 2},
            {"below last row", 0, 100, 40 + 3 * 16, -1}, {"zoomed left edge", 4, 19, 44, 0},
            {"zoomed misses", 4, 18, 44, -1},  {"zoomed second row", 4, 100, 44 + 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld w;
        for (int i = 0; i < 3; ++i)
            w.menu.AddItem("i", 0, "", "");
        while (w.menu.ZoomStep < c.zoom)
            w.menu.Zoom(true);
        EXPECT_EQ(w.menu.HitTest(c.x, c.y), c.row);
    }
}

TEST(ActionMenuModel, ZoomStepsAndStopsAtItsLimits)
{
    MenuWorld w;
    // More steps than the range needs, so the limit itself is tested; the downward loop does the
    // same.
    for (int i = 0; i < 20; ++i)
        w.menu.Zoom(true);
    EXPECT_EQ(w.menu.ZoomStep, 26);
    // Row height and top offset follow the zoom step one for one: 16 + 26 and 40 + 26. The font
    // width takes half of it: 26 / 2 + 6 = 19.
    EXPECT_EQ(w.menu.LineHeight, 42);
    EXPECT_EQ(w.menu.TopOffset, 66);
    EXPECT_EQ(w.menu.FontWidth, 19);
    EXPECT_EQ(w.menu.Width(), 656);
    for (int i = 0; i < 30; ++i)
        w.menu.Zoom(false);
    EXPECT_EQ(w.menu.ZoomStep, -8);
    EXPECT_EQ(w.menu.LineHeight, 8);
    EXPECT_EQ(w.menu.TopOffset, 32);
    EXPECT_EQ(w.menu.FontWidth, 2);
    w.menu.Zoom(true);
    EXPECT_EQ(w.menu.FontWidth, 3); // -6 / 2 + 6, truncated toward zero
}

TEST(ActionMenuModel, PlacedBesideTheOwnerAndSizedByItsItems)
{
    MenuWorld w;
    ActionMenu::Rect r = w.menu.PlaceBeside(101, 50, 901);
    // The two edges are halved separately: 901 / 2 is 450 and 101 / 2 is 50, giving 400. Halving
    // their sum of 1002 would give 401.
    EXPECT_EQ(r.x, 450 + 50 - 100);
    EXPECT_EQ(r.y, 120);
    EXPECT_EQ(r.width, 240);
    EXPECT_EQ(r.height, 160); // an empty menu: the minimum
    // Odd halves truncate on their own.
    EXPECT_EQ(w.menu.PlaceBeside(-3, 0, 3).x, -100);
    for (int i = 0; i < 10; ++i)
        w.menu.AddItem("i", 0, "", "");
    // Ten rows need 210, which is above the minimum of 160.
    EXPECT_EQ(w.menu.Height(), 10 * 16 + 40 + 10);
}

TEST(ActionMenuModel, IndexAndPointChecksRunNothingOutside)
{
    MenuWorld w;
    w.menu.AddItem("看", 0, "/look", "");
    EXPECT_EQ(w.menu.GetItemCommand(-1), "");
    EXPECT_EQ(w.menu.GetItemCommand(1), "");
    EXPECT_EQ(w.menu.GetItemCommand(0), "/look");
    // ChooseItem counts from 1 while GetItemCommand and RunItem count from 0, so with one item
    // both 0 and 2 are outside and 1 runs it.
    EXPECT_FALSE(w.menu.ChooseItem(0));
    EXPECT_FALSE(w.menu.ChooseItem(2));
    EXPECT_FALSE(w.menu.ClickAt(14, 40));
    EXPECT_EQ(w.menu.RunItem(1), 0);
    EXPECT_TRUE(w.host.executed.empty());
    EXPECT_TRUE(w.menu.ChooseItem(1));
    EXPECT_EQ(w.host.executed, (std::vector<std::string>{"/look"}));
    // ClickAt runs the row under the point.
    w.menu.ClearItems();
    // The earlier "/look" went through EndRule, which fills the list with the top-level menu; it
    // is cleared so these two are rows 0 and 1.
    w.menu.AddItem("a", 0, "/a", "");
    w.menu.AddItem("b", 0, "/b", "");
    EXPECT_TRUE(w.menu.ClickAt(100, 40 + 16));
    EXPECT_EQ(w.host.executed.back(), "/b");
}

} // namespace

}  // namespace pellor
