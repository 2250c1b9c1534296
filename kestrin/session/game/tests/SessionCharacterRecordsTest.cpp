/*
 * Feeds hand-written records of kinds 13 to 16 into a recording session and checks what comes out:
 * the hook calls it logged, the lines it sent and the values left on characters, objects and
 * skills. The fixture fills an inn with registered objects and then wipes the logs, so an exact
 * comparison sees just what the test's own records caused. The two tests without the fixture build
 * their own session, as they need a chosen attribute set or no login.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/game/tests/RecordingSession.h"
#include "kestrin/session/model/Skill.h"

namespace kestrin {

using Calls = std::vector<std::string>;
using Lines = std::vector<std::string>;

namespace {

class CharacterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        player = s.EnterInn();
        s.Introduce(5, 1, false);
        s.Introduce(8, 100, true);
        s.Introduce(9, 100, true);
        s.Introduce(7, 1, true);
        // Wipes the logged calls and lines but not the world: the objects introduced above can
        // still be found afterwards.
        s.Forget();
    }
    RecordingSession s;
    Character* player = nullptr;
};

}  // namespace

TEST_F(CharacterFixture, SkillDataRunQueuesDownloadsUntilItsLastRecord)
{
    // B=1 opens the run and E=1 closes it. The force record, with K=1, ends up both mapped to and
    // prepared with taiji; the sword record, with an empty M, leaves no map entry.
    s.Feed("&C=13&T=100&B=1&S=sword&L=50&P=7&M=&K=0");
    s.Feed("&C=13&T=100&S=force&L=80&M=taiji&K=1");
    EXPECT_TRUE(s.calls.empty());
    EXPECT_TRUE(s.Sent().empty());  // still in the batch
    s.Feed("&C=13&T=100&S=dodge&L=30&E=1");
    EXPECT_EQ(s.calls, (Calls{"SkillDataChanged(#100)"}));
    EXPECT_EQ(s.Sent(), (Lines{"0 downloadskill 0 sword\t0 downloadskill 0 force\t0 downloadskill 0 dodge"}));
    EXPECT_EQ(player->GetSkillLevel("sword"), 50);
    EXPECT_EQ(player->GetLearned("sword"), 7);
    EXPECT_EQ(player->GetSkillMap("force"), "taiji");
    EXPECT_EQ(player->GetPrepared("force"), "taiji");
    EXPECT_TRUE(player->SkillMapTree().IsMissing("sword"));

    // A new run empties the trees; a described skill is not asked for again.
    s.Forget();
    s.Feed("&C=16&S=sword&N=Sword&E=sword");
    s.Feed("&C=13&T=100&B=1&S=sword&L=51&E=1");
    // A skill that is not in the tree reads as level 0, so this shows that force went with the old
    // run.
    EXPECT_EQ(player->GetSkillLevel("force"), 0);
    EXPECT_EQ(player->GetSkillLevel("sword"), 51);
    EXPECT_TRUE(s.Sent().empty());
}

TEST_F(CharacterFixture, SkillDataOnlyForRegisteredCharacters)
{
    s.Feed("&C=13&T=8&B=1&S=sword&L=5&E=1");   // an item
    s.Feed("&C=13&T=404&B=1&S=sword&L=5&E=1"); // unknown
    EXPECT_TRUE(s.calls.empty());
    EXPECT_TRUE(s.Sent().empty());
    EXPECT_TRUE(s.Skills().empty());
    // B=1 is not needed for the change to be reported; the closing E=1 is enough.
    s.Feed("&C=13&T=5&S=claw&L=9&E=1");
    EXPECT_EQ(s.calls, (Calls{"SkillDataChanged(#5)"}));
}

TEST_F(CharacterFixture, EquipmentWalksIndicesFromTheFirst)
{
    s.FindObject(9)->SetInt("equipped", 1);
    // The walk starts at index B=3 and stops at the gap at 5, so object 7 at index 6 is never
    // reached and keeps 0.
    s.Feed("&C=14&B=3&I3=8&E3=1&I4=9&E4=1&I6=7&E6=1");
    EXPECT_EQ(s.calls, (Calls{"EquipmentChanged(#100,#8,1)"}));  // 9 already had it; 5 is missing
    EXPECT_EQ(s.FindObject(7)->GetInt("equipped"), 0);
    s.Forget();
    // An unknown id stops the walk as well: 404 at index 0 keeps E1=0 from taking effect on object
    // 9.
    s.Feed("&C=14&B=0&I0=404&E0=1&I1=9&E1=0");
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(s.FindObject(9)->GetInt("equipped"), 1);
}

TEST(SessionCharacterInfo, AttributeTableFollowsTheLogin)
{
    struct Case {
        int32_t attributeSet;
        const char* hName;
        bool extended;
    };
    for (const Case& c : {Case{1, "spi", true}, Case{0, "dex", false}, Case{2, "dex", false}}) {
        SCOPED_TRACE(testing::Message() << "attribute set " << c.attributeSet);
        RecordingSession s;
        s.Login(100);
        s.attributeSet = c.attributeSet;
        // Nothing introduced object 5, so the record itself registers it. The hook still names the
        // player, #100, and not the object that was described.
        s.Feed("&C=15&T=5&o=wang&p=Wang&P=12&q=m&r=c&s=h&t=hero&master=li&H=17&v=99&sk=4&ke=3&be=2&m0=6&m4=8");
        WorldObject* other = s.FindObject(5);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(s.calls, (Calls{"CharacterChanged(#100)"}));
        EXPECT_EQ(other->GetString("id"), "wang");
        EXPECT_EQ(other->GetString("master"), "li");
        EXPECT_EQ(other->GetInt("icon"), 12);
        EXPECT_EQ(other->GetInt(c.hName), 17);
        EXPECT_EQ(other->GetInt("max_encumb"), 99);
        EXPECT_EQ(other->GetInt("sk_exp"), 4);
        EXPECT_FALSE(other->props.IsMissing("age"));  // missing keys are written as 0
        EXPECT_EQ(other->props.IsMissing("kee"), !c.extended);
        EXPECT_EQ(other->props.IsMissing("max_mana"), !c.extended);
        EXPECT_EQ(other->GetInt("bel"), c.extended ? 2 : 0);
        // The record carries no m2, yet the basic table writes it as 0, while the extended table
        // leaves that key out.
        EXPECT_EQ(other->props.IsMissing("m2"), c.extended);
        EXPECT_EQ(other->GetInt("m4"), c.extended ? 0 : 8);
    }
    RecordingSession before;
    before.Feed("&C=15&T=5&p=x");
    EXPECT_EQ(before.calls, (Calls{"CharacterChanged(null)"}));
}

TEST(SessionSkillInfo, DescribesAndMarksTheSkill)
{
    RecordingSession s;
    // Keys differ by case, so s=1 does not disturb S=sword. The entry is filed under S, while the
    // hook shows the N text.
    s.Feed("&C=16&S=sword&N=Sword&P=3&E=sword|parry&s=1&F=2&X=3&R=4&A=5&V=6&T=7");
    const auto it = s.Skills().find("sword");
    ASSERT_NE(it, s.Skills().end());
    const Skill& skill = *it->second;
    EXPECT_EQ(skill.GetInt("download"), 1);
    EXPECT_TRUE(skill.CanEnableAs("parry"));
    EXPECT_EQ(skill.GetInt("mp"), 4);
    EXPECT_EQ(skill.GetInt("target"), 7);
    EXPECT_EQ(s.calls, (Calls{"SkillChanged(Sword)"}));
    EXPECT_TRUE(s.Sent().empty());
}

}  // namespace kestrin
