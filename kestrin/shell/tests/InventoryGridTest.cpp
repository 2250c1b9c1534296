#include "kestrin/session/model/PropertySet.h"
#include "kestrin/shell/InventoryGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kestrin {

namespace {

class InventoryGridTest : public ::testing::Test {
protected:
    PropertySet& Item(int32_t id)
    {
        items.push_back(std::make_unique<PropertySet>());
        items.back()->SetInt("object", id);
        return *items.back();
    }
    InventoryGrid grid;
    std::vector<std::unique_ptr<PropertySet>> items;
};

TEST_F(InventoryGridTest, PlacesInTheLowestFreeCellAndBackIntoItsOwn)
{
    for (int32_t id = 1; id <= 5; ++id)
        grid.Place(0, Item(id));
    PropertySet& sixth = Item(6);
    grid.Place(0, sixth);
    EXPECT_EQ(grid.At(5), 6);
    EXPECT_EQ(sixth.GetLocalInt("map/bx"), 5);
    // Placed again, it leaves its cell first and takes it back.
    grid.Place(0, sixth);
    EXPECT_EQ(grid.At(5), 6);
    EXPECT_EQ(grid.At(6), 0);
    // A cell outside the grid counts as cell 0.
    PropertySet& far = Item(7);
    grid.Place(99, far);
    EXPECT_EQ(far.GetLocalInt("map/bx"), 6);
}

TEST_F(InventoryGridTest, FullGridLeavesTheNewItemOutWithItsOldCell)
{
    for (int32_t id = 1; id <= InventoryGrid::kCells; ++id)
        grid.Place(0, Item(id));
    PropertySet& extra = Item(100);
    extra.SetLocalInt("map/bx", 17);
    grid.Place(0, extra);
    EXPECT_EQ(extra.GetLocalInt("map/bx"), 17);
    for (int32_t c = 0; c < InventoryGrid::kCells; ++c)
        EXPECT_NE(grid.At(c), 100);
    // Its stale cell still holds the item that is really there.
    EXPECT_EQ(grid.At(17), 18);
}

TEST_F(InventoryGridTest, RemoveEmptiesTheCellOnlyForAnItemInTheGrid)
{
    PropertySet& a = Item(1);
    PropertySet& b = Item(2);
    grid.Place(0, a);
    grid.Place(0, b);
    grid.Remove(b);
    EXPECT_EQ(grid.At(1), 0);
    EXPECT_EQ(b.GetLocalInt("map/bx"), 0);
    PropertySet& loose = Item(3);
    loose.SetLocalInt("map/bx", 9);
    grid.Remove(loose);
    EXPECT_EQ(loose.GetLocalInt("map/bx"), 9);
    EXPECT_EQ(grid.At(0), 1);
}

TEST_F(InventoryGridTest, CellsKeepIdsSoAFreedObjectIsNeverReached)
{
    {
        auto gone = std::make_unique<PropertySet>();
        gone->SetInt("object", 42);
        grid.Place(0, *gone);
    }
    // The freed object's id is all that is left; a new object takes the next cell.
    EXPECT_EQ(grid.At(0), 42);
    grid.Place(0, Item(43));
    EXPECT_EQ(grid.At(1), 43);
    grid.Clear();
    EXPECT_EQ(grid.At(0), 0);
    EXPECT_EQ(grid.At(-1), 0);
}

} // namespace

}  // namespace kestrin
