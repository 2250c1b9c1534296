/*
 * Checks the rows the side list shows for each tab: scene or fight, carried objects, character
 * sheet and skills. Objects and skills are brought in as records through the dispatcher, and
 * Refresh then rebuilds the list directly from that state, so row order does not depend on the
 * order of live updates. Every test starts logged in as 500 and standing in scene 100.
 */
#include "pellor/core/dispatch/tests/DispatchFixture.h"

#include "pellor/core/dispatch/SideListViews.h"
#include "pellor/core/model/tests/TestRecords.h"

#include <gmock/gmock.h>

namespace pellor {

namespace {

using Rows = std::vector<std::string>;
const char* const kSep = "---------------------------------------";

class DispatchSideListTest : public DispatchFixture {
protected:
    void SetUp() override
    {
        LogIn();
        Feed("&C=10&N=广场&R=100");
    }
    // A person or item in a holder of the scene.
    void Place(int64_t id, int64_t holder, const std::string& name, const std::string& extra = "")
    {
        // The status record has to come first, since a description for an id not yet placed is
        // ignored.
        Feed("&C=11&E=" + std::to_string(holder) + "&T=" + std::to_string(id) + extra);
        Feed("&C=17&O=" + std::to_string(id) + "&N=" + name);
    }
    void Refresh() { SideListViews::Refresh(side, sideTab, inFight != 0, sceneRecord, scene, player); }
};

TEST_F(DispatchSideListTest, SceneViewListsFloorObjectsInReverseThenOwnRow)
{
    Place(1, 100, "甲");
    Place(2, 100, "乙");
    Place(3, 100, "丙");
    Place(4, 1, "丁"); // inside 甲
    Refresh();
    // The object held by another one is left out, because this view lists only what lies directly
    // in the scene.
    EXPECT_EQ(side.RowTexts, (Rows{"场景：广场 (双击目标菜单)", kSep, "丙", "乙", "甲", "张三(zhang)"}));
    EXPECT_EQ(side.RowData[2], Key(3));
    EXPECT_EQ(side.RowData[5], Key(500));
}

TEST_F(DispatchSideListTest, FightViewListsEveryFighterUnderItsTeam)
{
    inFight = 1;
    Place(1, 100, "甲", "&tea=0&ap=1");
    Place(4, 1, "丁", "&tea=1&ap=1");
    Place(5, 100, "戊", "&tea=2&ap=1");
    player.Team = -1;
    Refresh();
    // Thirteen skeleton rows and three people. Unlike the scene view, this one also finds the
    // fighter held by another object. Team 2 has no block, so its fighter gets no row, while the
    // own character in team -1 goes under the others.
    ASSERT_EQ(side.GetCount(), 16);
    EXPECT_EQ(side.RowData[5], Key(1));
    EXPECT_EQ(side.GetRowText(8), "战队 1      ：状态   AP   MP");
    EXPECT_EQ(side.RowData[10], Key(4));
    EXPECT_EQ(side.GetRowText(15), "张三");
    EXPECT_EQ(side.FindRowOfPair(Key(5)), -1);
}

TEST_F(DispatchSideListTest, SkillsViewWithNothingToList)
{
    sideTab = 3;
    Refresh();
    EXPECT_EQ(side.RowTexts,
              (Rows{"技能信息", kSep, "你现在没有任何技能！", "", "法术信息", kSep, "你现在没有任何法术！"}));
}

TEST_F(DispatchSideListTest, SkillsViewListsOnlySpellsOfCastableOrMappedSkills)
{
    sideTab = 3;
    Feed("&C=13&T=500&S=sword&L=50&B=1");
    Feed("&C=13&T=500&S=blade&L=40&E=1");
    Feed("&C=16&S=sword&N=剑法&s=1");
    Feed("&C=16&S=blade&N=刀法");
    Feed("&C=28&S=sword&M=slash&N=快剑&R=30&A=2");
    // The blade skill came without s=1 and is not mapped to anything, so this spell must not
    // appear.
    Feed("&C=28&S=blade&M=chop&N=猛砍&R=10&A=1");
    Refresh();
    const auto spell = std::find(side.RowTexts.begin(), side.RowTexts.end(), "法术信息");
    ASSERT_NE(spell, side.RowTexts.end());
    // Skips the title and the separator below it.
    const Rows tail(spell + 2, side.RowTexts.end());
    ASSERT_EQ(tail.size(), 5u);
    EXPECT_EQ(tail[0], "剑法之快剑");
    EXPECT_EQ(tail[2], "    施法:/cast sword slash");
    EXPECT_EQ(tail[3], "    MP值:30    AP值:2");
    EXPECT_EQ(tail[4], "------------------");
}

TEST_F(DispatchSideListTest, SheetViewHasItsRowsInOrder)
{
    sideTab = 2;
    player.Load = 25;
    player.Capacity = 200;
    // The sheet record redraws tab 2 by itself, so no call to Refresh is needed.
    Feed("&C=15&b=30&a=18");
    ASSERT_EQ(side.GetCount(), 22);
    EXPECT_EQ(side.GetRowText(2), "年龄：18        等级：30");
    EXPECT_EQ(side.GetRowText(6), "你的师父是：" + player.Master);
    EXPECT_EQ(side.GetRowText(12), kSep);
    EXPECT_EQ(side.GetRowText(16), kSep);
    EXPECT_EQ(side.GetRowText(21).rfind("到目前为止共计杀了", 0), 0u);
}

TEST_F(DispatchSideListTest, TabOutsideTheFourViewsLeavesTheListEmpty)
{
    sideTab = 4;
    Refresh();
    EXPECT_EQ(side.GetCount(), 0);
}

TEST_F(DispatchSideListTest, FrozenListStaysFrozen)
{
    // The rebuild must still fill a frozen list and then hand it back frozen.
    side.SetFrozen(true);
    Refresh();
    EXPECT_TRUE(side.Frozen);
    EXPECT_EQ(side.GetRowText(0), "场景：广场 (双击目标菜单)");
}

} // namespace

}  // namespace pellor
