/*
 * Loads the demo and large world data from the directory set at build time and checks that the
 * room table finds routes in it and the web map reads its nodes.
 */
#include "kestrin/walk/RoomTable.h"
#include "kestrin/walk/WebMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {

namespace {

const std::string kDir = SUITE_WALKDATA_DIR;

TEST(GeneratedWorldsTest, DemoWorldRoutesByShownNamesAndIds)
{
    RoomTable t;
    ASSERT_TRUE(t.LoadFile(kDir + "/demo/rooms.dat"));
    EXPECT_EQ(t.FindRoute("村口", "后院"), (std::vector<std::string>{"村口", "小路", "后院"}));
    // A route started by id keeps the id as its first entry instead of the shown name.
    EXPECT_EQ(t.FindRoute("kezhan", "后院"), (std::vector<std::string>{"kezhan", "村口", "小路", "后院"}));
    WebMap m;
    ASSERT_TRUE(m.LoadWebMap({kDir + "/demo/webmap.json"}));
    EXPECT_EQ(m.Count(), 4);
    const int village = m.FindMapNode("村口");
    ASSERT_GE(village, 0);
    for (int k = 0; k < m.Node(village).neighbourCount; ++k) {
        // An index of 0 or more means the neighbour's name was matched to a loaded node.
        EXPECT_GE(m.Node(village).neighbourIndices[k], 0);
        EXPECT_FALSE(m.MapNodesFar(village, m.Node(village).neighbourIndices[k]));
    }
}

TEST(GeneratedWorldsTest, LargeWorldCornerToCorner)
{
    RoomTable t;
    ASSERT_TRUE(t.LoadFile(kDir + "/large/rooms.dat"));
    EXPECT_EQ(t.Count(), 4096u);
    const auto route = t.FindRoute("荒原0-0", "荒原63-63");
    // The 4096 rooms form a 64 by 64 grid: 63 steps one way and 63 the other make 126 steps, so
    // 127 rooms.
    ASSERT_EQ(route.size(), 127u);
    // Equal routes follow the file's exit order: east before south.
    EXPECT_EQ(route[1], "荒原0-1");
    WebMap m;
    ASSERT_TRUE(m.LoadWebMap({kDir + "/large/webmap.json"}));
    EXPECT_EQ(m.Count(), WebMap::kNodeMax);  // the rest is beyond the node table
}

} // namespace

}  // namespace kestrin
