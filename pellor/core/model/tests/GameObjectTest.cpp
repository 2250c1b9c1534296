/*
 * Checks how a GameObject reads the different record kinds, how it words its name and team line,
 * and where it puts its row in a list. The parsing tests feed record texts and compare fields. The
 * list tests build rows by hand, insert persons and then find them again by the two halves of
 * their id, so the expected row numbers depend on the exact header rows and on the order of
 * insertion.
 */
#include "pellor/core/model/GameObject.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/RegexPatternMatcher.h"
#include "pellor/core/model/tests/TestRecords.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

TEST(GameObjectTest, StartValues)
{
    const GameObject g;
    EXPECT_EQ(g.Name, "某人");
    EXPECT_EQ(g.Team, -1);
    EXPECT_EQ(g.Id, 0);
    EXPECT_FALSE(g.CanEquip);
}

// The id lies past 32 bits, so a narrower conversion would show up here.
TEST(GameObjectTest, ParsesAnObjectRecordAssigningMissingKeys)
{
    const GameObject g(MakeRecord("&C=17&a=5&I=sword&O=8589934593&N=长剑&t=神兵&W=12"
                                  "&w=1&v=1&bk=1&b=1&m=2&f=1&g=1&l=锁&x=1&F=1"));
    EXPECT_EQ(g.Kind, 17);
    EXPECT_EQ(g.Amount, 5);
    EXPECT_EQ(g.IdText, "sword");
    EXPECT_EQ(g.Id, 8589934593LL);
    EXPECT_EQ(g.Name, "长剑");
    EXPECT_EQ(g.Title, "神兵");
    EXPECT_EQ(g.Weight, 12);
    EXPECT_TRUE(g.CanEquip && g.IsVendor && g.IsBook && g.IsBanker);
    EXPECT_FALSE(g.IsMaster); // only "1" makes a master
    EXPECT_TRUE(g.CanUse && g.CanGet && g.IsBox && g.IsFight);
    EXPECT_EQ(g.LockText, "锁");

    GameObject h(MakeRecord("&C=17&O=3&m=1"));
    EXPECT_TRUE(h.IsMaster);
    EXPECT_TRUE(h.Name.empty());
    // The second object record has no m, and the flag must fall back to false instead of keeping
    // its earlier value.
    h.Parse(MakeRecord("&C=17&O=3&N=x"));
    EXPECT_FALSE(h.IsMaster);
}

TEST(GameObjectTest, StateRecordKeepsAbsentValuesAndImpliesTeamZero)
{
    GameObject g;
    g.Status = 4;
    g.Disable = "old";
    // There is no tea, yet Team must go from -1 to 0. The absent sta keeps Status at 4, while the
    // absent dis empties Disable.
    g.Parse(MakeRecord("&C=23&ap=7"));
    EXPECT_EQ(g.Team, 0);
    EXPECT_EQ(g.Ap, 7);
    EXPECT_EQ(g.Status, 4);
    EXPECT_TRUE(g.Disable.empty());

    // For net the value 2 must not set the flag, while exe and poi are set by 1 and idl is clear
    // at 0.
    g.Parse(MakeRecord("&C=23&tea=1&sta=2&exe=1&net=2&poi=1&idl=0&dis=晕"));
    EXPECT_EQ(g.Team, 1);
    EXPECT_EQ(g.Status, 2);
    EXPECT_EQ(g.Ap, 7);
    EXPECT_EQ(g.Disable, "晕");
    EXPECT_TRUE(g.Exercising);
    EXPECT_FALSE(g.NetDead);
    EXPECT_TRUE(g.Poisoned);
    EXPECT_FALSE(g.Idle);

    g.Parse(MakeRecord("&C=23&tea=1&ap=3"));
    EXPECT_EQ(g.Team, 1);
}

TEST(GameObjectTest, StatusRecordAssignsEveryValueAndOtherKindsOnlyTheText)
{
    GameObject g;
    g.Parse(MakeRecord("&C=11&T=4294967296&ap=3&sta=1&i=4&u=5"));
    EXPECT_EQ(g.Id, 4294967296LL);
    EXPECT_EQ(g.Ap, 3);
    EXPECT_EQ(g.Status, 1);
    EXPECT_EQ(g.ValueI, 4);
    EXPECT_EQ(g.ValueU, 5);
    // Unlike kind 23 above, a status record without ap resets the value to 0.
    g.Parse(MakeRecord("&C=11&T=9"));
    EXPECT_EQ(g.Ap, 0);

    // A kind the object does not parse still replaces Kind and Text, but O and N must leave the id
    // and name alone.
    g.Parse(MakeRecord("&C=30&O=1&N=x"));
    EXPECT_EQ(g.Kind, 30);
    EXPECT_EQ(g.Text, "&C=30&O=1&N=x");
    EXPECT_EQ(g.Id, 9);
    EXPECT_EQ(g.Name, "某人");
}

TEST(GameObjectTest, AssignmentDropsTheKindCopyKeepsIt)
{
    const GameObject g(MakeRecord("&C=17&O=3&N=x&W=2"));
    const GameObject copy(g);
    EXPECT_EQ(copy.Kind, 17);
    GameObject assigned;
    // Declared and assigned in two statements on purpose: an initialiser would call the copy
    // constructor and keep the kind.
    assigned = g;
    EXPECT_EQ(assigned.Kind, 0);
    EXPECT_EQ(assigned.Name, "x");
    EXPECT_EQ(assigned.Weight, 2);
}

// One record's keys, the slot worn, and the three texts expected from them.
struct NameCase {
    const char* record;
    int32_t equipSlot;
    const char* person;
    const char* item;
    const char* teamLine;
};
// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.record << " slot " << c.equipSlot; }

class DisplayNameTest : public ::testing::TestWithParam<NameCase> {};

// The cases with several flags fix which tag wins: dis before exe, exe before net, net before poi.
// The idle tag shows in the person form but not in the team line. Cases without tea, sta and ap
// expect a team line with no columns. 张三<昏迷> takes 10 bytes in GBK, so four spaces fill its column
// of 14.
TEST_P(DisplayNameTest, PersonItemAndTeamForms)
{
    // The same keys are parsed twice: as kind 17 for name, id, title and amount, then as kind 23
    // for the state flags and fight values.
    GameObject g(MakeRecord("&C=17" + std::string(GetParam().record)));
    g.Parse(MakeRecord("&C=23" + std::string(GetParam().record)));
    g.EquipSlot = GetParam().equipSlot;
    EXPECT_EQ(g.GetDisplayName(true), GetParam().person);
    EXPECT_EQ(g.GetDisplayName(false), GetParam().item);
    EXPECT_EQ(g.GetTeamLine(), GetParam().teamLine);
}

// The fight columns: name 14 bytes, status 7, AP 5, then the unknown MP.
INSTANTIATE_TEST_SUITE_P(Forms, DisplayNameTest, ::testing::Values(
    NameCase{"&N=张三&I=zhang&t=大侠&a=3", 0, "大侠 张三(zhang)", "数量3的张三", "数量3的张三"},
    NameCase{"&N=铜钱&I=coin&a=12", 0, "数量12的铜钱(coin)", "数量12的铜钱", "数量12的铜钱"},
    NameCase{"&N=铜钱&a=1", 0, "铜钱", "铜钱", "铜钱"},
    NameCase{"&N=张三&I=zhang", 7, "张三(zhang)", "张三(右手)", "张三"},
    NameCase{"&N=盔&I=k", 1, "盔(k)", "盔(头盔)", "盔"},
    NameCase{"&N=衣&I=k", 19, "衣(k)", "衣(衣服)", "衣"},
    NameCase{"&N=衣&I=k", 20, "衣(k)", "衣", "衣"},
    NameCase{"&N=张三&I=zhang&dis=昏迷&exe=1&tea=0&sta=2&ap=30", 0, "张三(zhang)<昏迷>", "张三",
             "张三<昏迷>    2      30   未知"},
    NameCase{"&N=张三&I=z&exe=1&net=1&tea=1&ap=5", 0, "张三(z)<打坐中>", "张三", "张三<打坐中>  0      5    未知"},
    NameCase{"&N=张三&I=z&net=1&poi=1&tea=1", 0, "张三(z)<断线中>", "张三", "张三<断线中>  0      0    未知"},
    NameCase{"&N=张三&I=z&poi=1&tea=1", 0, "张三(z)<毒发中>", "张三", "张三<毒发中>  0      0    未知"},
    NameCase{"&N=张三&I=z&idl=1&tea=1", 0, "张三(z)<发呆中>", "张三", "张三          0      0    未知"}));

class InsertIntoListTest : public ::testing::Test {
protected:
    // Rows of a fight list: header, team 0 block, team 1 block, others.
    void BuildFightList()
    {
        // Thirteen rows: the team headers are at 3 and 7 and the header for others at 11, each
        // followed by a rule. The first free place under team 0 is therefore row 5.
        for (const char* row : {"战斗场景：x (双击逃跑)", "-----", "", "战队 0      ：状态   AP   MP", "-----",
                                "", "-----", "战队 1      ：状态   AP   MP", "-----", "", "-----", "其他：", "-----"})
            list.AddRow(row, 0, 0);
    }
    GameObject Person(int64_t id, int32_t team)
    {
        GameObject g;
        g.Id = id;
        g.Name = "p" + std::to_string(id);
        g.Team = team;
        return g;
    }

    // Declared before the list, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    RegexPatternMatcher matcher;
    ObjectListBox list{matcher};
};

// Each insertion moves the later blocks down by one. Team 1's place is row 9 at first and 10 after
// person 1; the others' place is 11 + 2 = 13 for the header and so 15 after two insertions.
TEST_F(InsertIntoListTest, PlacesEachTeamUnderItsHeader)
{
    BuildFightList();
    Person(1, 0).InsertIntoList(list);
    EXPECT_EQ(list.FindRowOfPair(ObjectListBox::SplitId(1)), 5);
    Person(2, 1).InsertIntoList(list);
    EXPECT_EQ(list.FindRowOfPair(ObjectListBox::SplitId(2)), 10);
    Person(3, -1).InsertIntoList(list);
    EXPECT_EQ(list.FindRowOfPair(ObjectListBox::SplitId(3)), 15);
    // Team 2 has no header and joins the others, at the top of the block, which pushes person 3
    // down to row 16.
    Person(4, 2).InsertIntoList(list);
    EXPECT_EQ(list.FindRowOfPair(ObjectListBox::SplitId(4)), 15);
    EXPECT_EQ(list.GetRowText(16), Person(3, -1).GetTeamLine());
    EXPECT_EQ(list.GetCount(), 17);
}

TEST_F(InsertIntoListTest, RowInsideItsBlockStaysAndAMovedOneFollowsItsTeam)
{
    BuildFightList();
    Person(1, 0).InsertIntoList(list);
    Person(2, 0).InsertIntoList(list);
    // Person 2 went in at row 5 above person 1. Staying at 6 afterwards shows that the row was
    // updated in place, since a fresh insertion would land on 5.
    ASSERT_EQ(list.FindRowOfPair(ObjectListBox::SplitId(1)), 6);
    GameObject moved = Person(1, 0);
    moved.Status = 9;
    moved.InsertIntoList(list);
    EXPECT_EQ(list.FindRowOfPair(ObjectListBox::SplitId(1)), 6);
    EXPECT_EQ(list.GetRowText(6), moved.GetTeamLine());
    EXPECT_EQ(list.GetCount(), 15);

    // A changed team must move the row between the two headers; the unchanged count shows that the
    // old row was removed.
    Person(1, 1).InsertIntoList(list);
    const int row = list.FindRowOfPair(ObjectListBox::SplitId(1));
    EXPECT_GT(row, list.FindLastContaining("战队 1"));
    EXPECT_LT(row, list.FindLastContaining("其他："));
    EXPECT_EQ(list.GetCount(), 15);
}

TEST_F(InsertIntoListTest, WithoutHeadersGoesToRowOne)
{
    list.AddRow("场景：x", 0, 0);
    list.AddRow("-----", 0, 0);
    Person(5, 0).InsertIntoList(list);
    EXPECT_EQ(list.FindRowOfPair(ObjectListBox::SplitId(5)), 1);
}

TEST_F(InsertIntoListTest, UpdateRewritesThePersonRowKeepingItsData)
{
    list.AddRow("场景：x", 0, 0);
    // This id is 2^32 + 1, so both halves are 1 and neither can be lost unnoticed.
    GameObject g = Person(4294967297LL, -1);
    const RowPair key = ObjectListBox::SplitId(g.Id);
    list.AddRow("old", key.First, key.Second);
    g.IdText = "pid";
    g.Idle = true;
    EXPECT_EQ(g.UpdateInList(list), 1);
    EXPECT_EQ(list.GetRowText(1), "p4294967297(pid)<发呆中>");
    EXPECT_EQ(list.RowData[1], key);
}

} // namespace

}  // namespace pellor
