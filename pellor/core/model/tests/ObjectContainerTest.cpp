/*
 * Feeds key-value records to a scene of status entries and objects, then checks the returned
 * codes, the stored vectors and the rows of a list. An object is accepted only when a status entry
 * with its id is already stored, so tests either call AddStatusRecord before AddOrUpdateObject or
 * push straight into Objects to go round that rule. Searches give back pointers into Objects,
 * while key updates and fight events change the objects and redraw their rows. The fixture's list
 * has no control attached, so only its own rows are checked.
 */
#include "pellor/core/model/FightRecord.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/RegexPatternMatcher.h"
#include "pellor/core/model/tests/TestRecords.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

class ObjectContainerTest : public ::testing::Test {
protected:
    static StatusRecord Status(const std::string& keys) { return StatusRecord(MakeRecord("&C=11" + keys)); }
    // Code 12 is the kind RemoveObject accepts; the code 11 records built by Status are refused
    // there.
    static StatusRecord Left(int64_t id) { return StatusRecord(MakeRecord("&C=12&E=1&T=" + std::to_string(id))); }
    static GameObject Object(const std::string& keys) { return GameObject(MakeRecord("&C=17" + keys)); }

    ObjectContainer scene;
    RegexPatternMatcher matcher;
    // Must stay below matcher: members are constructed in declaration order and the list is built
    // on the matcher.
    ObjectListBox list{matcher};
};

TEST_F(ObjectContainerTest, StatusEntriesAreAddedOncePerObject)
{
    // The result tells what happened and is no count: 1 for a new entry, 2 for an update of a
    // known id, 0 for a record of another kind.
    EXPECT_EQ(scene.AddStatusRecord(Status("&T=5&tea=1")), 1);
    EXPECT_EQ(scene.AddStatusRecord(Status("&T=6")), 1);
    EXPECT_EQ(scene.AddStatusRecord(Status("&T=5&tea=0&ap=9")), 2);
    EXPECT_EQ(scene.AddStatusRecord(StatusRecord(MakeRecord("&C=12&T=7"))), 0);
    ASSERT_EQ(scene.Statuses.size(), 2u);
    EXPECT_EQ(scene.Statuses[0].Team, 0);
    EXPECT_EQ(scene.Statuses[0].Ap, 9);
}

TEST_F(ObjectContainerTest, ObjectWithoutStatusEntryIsNotAdded)
{
    GameObject g = Object("&O=5&N=x");
    EXPECT_EQ(scene.AddOrUpdateObject(g), 0);
    // A stored entry for another object does not help; the ids themselves have to match.
    scene.AddStatusRecord(Status("&T=6"));
    EXPECT_EQ(scene.AddOrUpdateObject(g), 0);
    EXPECT_TRUE(scene.Objects.empty());
}

TEST_F(ObjectContainerTest, MergesTheStatusEntryIntoTheObject)
{
    // T here pairs with O of the object below, and E ends up as its HolderId. The empty idl counts
    // as not set, just like a zero.
    StatusRecord s = Status("&E=100&T=5&tea=1&sta=3&ap=20&i=4&u=6&dis=晕&exe=1&net=0&poi=2&idl=");
    scene.AddStatusRecord(s);
    GameObject g = Object("&O=5&N=x&W=3");
    EXPECT_EQ(scene.AddOrUpdateObject(g), 1);
    ASSERT_EQ(scene.Objects.size(), 1u);
    const GameObject& o = scene.Objects[0];
    EXPECT_EQ(o.HolderId, 100);
    EXPECT_EQ(o.Team, 1);
    EXPECT_EQ(o.Status, 3);
    EXPECT_EQ(o.Ap, 20);
    EXPECT_EQ(o.ValueI, 4);
    EXPECT_EQ(o.ValueU, 6);
    EXPECT_EQ(o.Disable, "晕");
    EXPECT_TRUE(o.Exercising);
    EXPECT_FALSE(o.NetDead); // "0" is not set
    EXPECT_TRUE(o.Poisoned);
    EXPECT_FALSE(o.Idle);
    EXPECT_EQ(g.Team, 1); // the argument is changed too
}

// The weight the object has before the second add, and the code that add returns. Stored weight 2
// gives 2, but stored weight 0 gives 1 again, although the object is updated in place both times.
struct UpdateCase {
    int64_t storedWeight;
    int secondResult;
};
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << "stored weight " << c.storedWeight; }

class AddTwiceTest : public ObjectContainerTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(AddTwiceTest, SecondAddUpdatesAndKeepsTheWornSlot)
{
    scene.AddStatusRecord(Status("&T=5"));
    GameObject g = Object("&O=5&N=old&W=" + std::to_string(GetParam().storedWeight));
    ASSERT_EQ(scene.AddOrUpdateObject(g), 1);
    // Set by hand after the first add, so that the second record, which carries no slot, would
    // lose it if the stored object were simply overwritten.
    scene.Objects[0].EquipSlot = 7;

    GameObject again = Object("&O=5&N=new&W=4");
    EXPECT_EQ(scene.AddOrUpdateObject(again), GetParam().secondResult);
    ASSERT_EQ(scene.Objects.size(), 1u);
    EXPECT_EQ(scene.Objects[0].Name, "new");
    EXPECT_EQ(scene.Objects[0].EquipSlot, 7);
    // The kept slot is written back into the argument as well.
    EXPECT_EQ(again.EquipSlot, 7);
}

INSTANTIATE_TEST_SUITE_P(Weights, AddTwiceTest, ::testing::Values(UpdateCase{2, 2}, UpdateCase{0, 1}));

TEST_F(ObjectContainerTest, RemoveTakesTheFirstEntryAndObjectOfThatId)
{
    for (int64_t id : {5, 6, 5}) {
        scene.AddStatusRecord(Status("&T=" + std::to_string(id)));
        GameObject g = Object("&O=" + std::to_string(id));
        scene.AddOrUpdateObject(g);
    }
    // The third pass of the loop only updated object 5, so this push makes the real duplicate: the
    // ids are now 5, 6, 5.
    scene.Objects.push_back(Object("&O=5&N=dup"));
    ASSERT_EQ(scene.Objects.size(), 3u);

    EXPECT_FALSE(scene.RemoveObject(Status("&T=5")));
    EXPECT_EQ(scene.Objects.size(), 3u);

    EXPECT_TRUE(scene.RemoveObject(Left(5)));
    ASSERT_EQ(scene.Objects.size(), 2u);
    EXPECT_EQ(scene.Objects[0].Id, 6);
    EXPECT_EQ(scene.Objects[1].Name, "dup");
    ASSERT_EQ(scene.Statuses.size(), 1u);
    EXPECT_EQ(scene.Statuses[0].ObjectId, 6);

    // An unknown id still gives true: the result says that the record was of the removal kind, not
    // that something was removed.
    EXPECT_TRUE(scene.RemoveObject(Left(99)));
    EXPECT_EQ(scene.Objects.size(), 2u);
    EXPECT_EQ(scene.Statuses.size(), 1u);

    scene.Clear();
    EXPECT_TRUE(scene.Objects.empty());
    EXPECT_TRUE(scene.Statuses.empty());
}

TEST_F(ObjectContainerTest, FindsByIdTextAndNameExactlyOrFromTheStart)
{
    scene.Objects.push_back(Object("&O=1&I=xiaoming&N=小明"));
    scene.Objects.push_back(Object("&O=2&I=ming&N=明"));
    scene.Objects.push_back(Object("&O=3&I=wang&N=王五"));

    // Without a matcher the whole text must be equal. With one the text is a pattern tied to the
    // start, so "min" finds ming at index 1 and passes over xiaoming at index 0. A malformed
    // pattern finds nothing.
    EXPECT_EQ(scene.FindByIdName("ming"), &scene.Objects[1]);
    EXPECT_EQ(scene.FindByIdName("min"), nullptr);
    EXPECT_EQ(scene.FindByIdName("min", &matcher), &scene.Objects[1]);
    EXPECT_EQ(scene.FindByIdName("ming", &matcher), &scene.Objects[1]); // not inside xiaoming
    EXPECT_EQ(scene.FindByIdName("w.n", &matcher), &scene.Objects[2]);
    EXPECT_EQ(scene.FindByIdName("[", &matcher), nullptr);

    EXPECT_EQ(scene.FindByName("明"), &scene.Objects[1]);
    EXPECT_EQ(scene.FindByName("王", &matcher), &scene.Objects[2]);
    EXPECT_EQ(scene.FindByName("五", &matcher), nullptr);
    EXPECT_EQ(scene.FindById(3), &scene.Objects[2]);
    EXPECT_EQ(scene.FindById(4), nullptr);
}

TEST_F(ObjectContainerTest, FindByKeyTParsesIntoTheObjectAndRedrawsItsRow)
{
    // Splits into the halves 17 and 1, so the object with id 17 shares its low half. A comparison
    // of 32 bits only would confuse the two.
    const int64_t big = 4294967296LL + 17;
    GameObject g = Object("&O=" + std::to_string(big) + "&N=张三&I=zs");
    g.Team = 1;
    scene.Objects.push_back(g);
    scene.Objects.push_back(Object("&O=17&N=low"));
    const RowPair key = ObjectListBox::SplitId(big);
    list.AddRow("head", 0, 0);
    list.AddRow("old", key.First, key.Second);

    EXPECT_EQ(scene.FindByKeyT(MakeRecord("&C=23&T=" + std::to_string(big) + "&idl=1"), list, false), 1);
    EXPECT_TRUE(scene.Objects[0].Idle);
    EXPECT_FALSE(scene.Objects[1].Idle);
    EXPECT_EQ(list.GetRowText(1), "张三(zs)<发呆中>");

    // With true as the last argument the row shows the team line, with false the display name. The
    // count of 2 below shows that the row was replaced, not added.
    EXPECT_EQ(scene.FindByKeyT(MakeRecord("&C=23&T=" + std::to_string(big) + "&sta=4"), list, true), 1);
    const int row = list.FindRowOfPair(key);
    ASSERT_NE(row, -1);
    EXPECT_EQ(list.GetRowText(row), scene.Objects[0].GetTeamLine());
    EXPECT_EQ(list.GetCount(), 2);

    EXPECT_EQ(scene.FindByKeyT(MakeRecord("&C=23&T=99&sta=4"), list, false), 0);
}

TEST_F(ObjectContainerTest, FightEventUpdatesVictimAndActorRows)
{
    GameObject a = Object("&O=1&N=甲");
    a.Team = 0;
    GameObject v = Object("&O=2&N=乙");
    v.Team = 1;
    scene.Objects = {a, v};
    list.AddRow("a", 1, 0);
    list.AddRow("v", 2, 0);

    // One record feeds two objects: S goes to the victim named by V, ap and m go to the actor
    // named by A.
    const FightRecord f(MakeRecord("&C=22&A=1&V=2&S=5&ap=40&m=300&D=10"));
    EXPECT_EQ(scene.ApplyFightEvent(f, list), 1);
    EXPECT_EQ(scene.Objects[1].Status, 5);
    EXPECT_EQ(scene.Objects[0].Ap, 40);
    EXPECT_EQ(scene.Objects[0].Mp, 300);
    EXPECT_EQ(list.GetRowText(0), scene.Objects[0].GetTeamLine());
    EXPECT_EQ(list.GetRowText(1), scene.Objects[1].GetTeamLine());

    // The result is 0 because actor 9 is unknown, yet the victim's status has already changed. A
    // zero therefore does not mean that nothing happened.
    const FightRecord missingActor(MakeRecord("&C=22&A=9&V=2&S=6"));
    EXPECT_EQ(scene.ApplyFightEvent(missingActor, list), 0);
    EXPECT_EQ(scene.Objects[1].Status, 6);
}

} // namespace

}  // namespace pellor
