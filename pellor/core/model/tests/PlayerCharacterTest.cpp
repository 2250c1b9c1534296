/*
 * Drives a player character through status, object, skill, spell, equipment and fight records and
 * checks the fields, the carried load and the list row that result. The record code decides what a
 * call accepts, and for status records also which keys are read. Order matters in several places:
 * an object needs its status entry first, a spell needs its skill first, and skills are linked
 * only when a batch ends. The fixture's helpers build these records, and the parameterised tests
 * run one rule over a table of cases.
 */
#include "pellor/core/model/FightRecord.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/RegexPatternMatcher.h"
#include "pellor/core/model/tests/TestRecords.h"

#include <gtest/gtest.h>

#include <limits>

namespace pellor {

namespace {

class PlayerCharacterTest : public ::testing::Test {
protected:
    // The status entry has to come first, since an object without one is refused. Calling this
    // again with the same id makes an update, not a second object.
    void Carry(int64_t id, int64_t weight)
    {
        me.AddStatusRecord(StatusRecord(MakeRecord("&C=11&E=1&T=" + std::to_string(id))));
        GameObject g(MakeRecord("&C=17&O=" + std::to_string(id) + "&W=" + std::to_string(weight)));
        me.AddOrUpdateObject(g);
    }
    void AddSkill(const std::string& keys) { me.AddSkill(SkillRecord(MakeRecord(keys))); }
    // Fixes the code to 28, whereas AddSkill takes the whole record because its tests need several
    // codes.
    void AddSpell(const std::string& keys)
    {
        SpellRecord p(MakeRecord("&C=28" + keys));
        me.AddSpell(p);
    }

    PlayerCharacter me;
    RegexPatternMatcher matcher;
    ObjectListBox list{matcher};
};

TEST_F(PlayerCharacterTest, StartsEmptyWithCapacityOne)
{
    EXPECT_TRUE(me.Name.empty());
    EXPECT_EQ(me.Team, -1);
    EXPECT_EQ(me.Capacity, 1);
    EXPECT_EQ(me.Load, 0);
    // Code 17 is not a status record: the call reports false and leaves Hp alone.
    EXPECT_FALSE(me.ApplyStatus(MakeRecord("&C=17&hp=5")));
    EXPECT_EQ(me.Hp, 0);
}

TEST_F(PlayerCharacterTest, CurrentValuesKeepWhatIsAbsent)
{
    me.Hp = 100;
    // Given a value only to show that it is lost: a missing jl reads as 0, while a missing hp
    // keeps the old 100.
    me.Jiali = 50;
    EXPECT_TRUE(me.ApplyStatus(MakeRecord("&C=23&mp=30&eh=90&mm=9000000000&ap=4&dis=晕")));
    EXPECT_EQ(me.Hp, 100);
    EXPECT_EQ(me.Mp, 30);
    EXPECT_EQ(me.EffHp, 90);
    EXPECT_EQ(me.MaxMp, 9000000000LL);
    EXPECT_EQ(me.Jiali, 0); // always read
    EXPECT_EQ(me.Team, 0);  // fight values imply team 0
    EXPECT_EQ(me.Ap, 4);
    EXPECT_EQ(me.Disable, "晕");

    me.ApplyStatus(MakeRecord("&C=23&hp=80&jl=20&tea=1&sta=2"));
    EXPECT_EQ(me.Hp, 80);
    EXPECT_EQ(me.Jiali, 20);
    EXPECT_EQ(me.Team, 1);
    EXPECT_EQ(me.Status, 2);
    // This record has no dis, and the text left by the previous one is emptied, not kept.
    EXPECT_TRUE(me.Disable.empty());
}

// The raw text sent for all four flags, and whether they should then be on.
struct FlagCase {
    const char* value;
    bool set;
};
void PrintTo(const FlagCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }

class StatusFlagTest : public PlayerCharacterTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(StatusFlagTest, FlagCountsOnlyWhenNotZero)
{
    const std::string v = GetParam().value;
    me.ApplyStatus(MakeRecord("&C=23&exe=" + v + "&net=" + v + "&poi=" + v + "&idl=" + v));
    EXPECT_EQ(me.Exercising, GetParam().set);
    EXPECT_EQ(me.NetDead, GetParam().set);
    EXPECT_EQ(me.Poisoned, GetParam().set);
    EXPECT_EQ(me.Idle, GetParam().set);
}

// The rule is not equal to zero, not greater than zero, so -1 sets the flags. Empty and
// non-numeric text read as zero.
INSTANTIATE_TEST_SUITE_P(Values, StatusFlagTest, ::testing::Values(
    FlagCase{"1", true}, FlagCase{"2", true}, FlagCase{"-1", true},
    FlagCase{"0", false}, FlagCase{"", false}, FlagCase{"x", false}));

TEST_F(PlayerCharacterTest, SheetFillsEveryField)
{
    // Key case matters: E to L carry attributes and fight numbers, while e to i carry the current
    // and maximum values. Several numbers exceed 32 bits to show that those fields are wider.
    ASSERT_TRUE(me.ApplyStatus(MakeRecord(
        "&C=15&o=hero&p=英雄&q=男&t=少侠&r=剑客&a=18&b=30&c=6000000000&v=200&exp=123456789012"
        "&nex=5&sk=6&master=师父&E=20&F=21&G=22&H=23&I=300&J=30&K=400&L=40"
        "&e=500&f=600&i=700&h=800&g=900&m=2&n=9")));
    EXPECT_EQ(me.IdText, "hero");
    EXPECT_EQ(me.Name, "英雄");
    EXPECT_EQ(me.Gender, "男");
    EXPECT_EQ(me.Title, "少侠");
    EXPECT_EQ(me.Profession, "剑客");
    EXPECT_EQ(me.Age, 18);
    EXPECT_EQ(me.Level, 30);
    EXPECT_EQ(me.Reputation, 6000000000LL);
    EXPECT_EQ(me.Capacity, 200);
    EXPECT_EQ(me.Experience, 123456789012LL);
    EXPECT_EQ(me.NextExperience, 5);
    EXPECT_EQ(me.ExperienceExtra, 6);
    EXPECT_EQ(me.Master, "师父");
    EXPECT_EQ(me.Strength, 20);
    EXPECT_EQ(me.Constitution, 21);
    EXPECT_EQ(me.Wisdom, 22);
    EXPECT_EQ(me.Agility, 23);
    EXPECT_EQ(me.Attack, 300);
    EXPECT_EQ(me.AttackBonus, 30);
    EXPECT_EQ(me.Defence, 400);
    EXPECT_EQ(me.DefenceBonus, 40);
    EXPECT_EQ(me.Hp, 500);
    EXPECT_EQ(me.Mp, 600);
    EXPECT_EQ(me.EffHp, 700);
    EXPECT_EQ(me.MaxMp, 800);
    EXPECT_EQ(me.MaxHp, 900);
    EXPECT_EQ(me.PlayerKills, 2);
    EXPECT_EQ(me.Kills, 9);

    // Names and the optional numbers stay; the always-read texts empty.
    me.ApplyStatus(MakeRecord("&C=15&a=19"));
    EXPECT_EQ(me.Name, "英雄");
    EXPECT_EQ(me.IdText, "hero");
    EXPECT_EQ(me.Hp, 500);
    EXPECT_EQ(me.Capacity, 200);
    EXPECT_TRUE(me.Title.empty());
    EXPECT_TRUE(me.Master.empty());
    // Level has no keep rule: a sheet without b resets it to 0, unlike Hp and Capacity above.
    EXPECT_EQ(me.Level, 0);
}

// Load and capacity before the sheet, the keys the sheet carries, and both values afterwards.
struct SheetLoadCase {
    int64_t loadBefore;
    int64_t capacityBefore;
    const char* keys;
    int64_t load;
    int64_t capacity;
};
void PrintTo(const SheetLoadCase& c, std::ostream* os) { *os << c.loadBefore << "/" << c.capacityBefore << " then " << c.keys; }

class SheetLoadTest : public PlayerCharacterTest, public ::testing::WithParamInterface<SheetLoadCase> {};

TEST_P(SheetLoadTest, LoadAndCapacityRules)
{
    me.Load = GetParam().loadBefore;
    me.Capacity = GetParam().capacityBefore;
    me.ApplyStatus(MakeRecord(std::string("&C=15") + GetParam().keys));
    EXPECT_EQ(me.Load, GetParam().load);
    EXPECT_EQ(me.Capacity, GetParam().capacity);
}

// The sheet's u is taken only if some load was there before: 20 becomes 500, but 0 stays 0. A
// sheet without u sets the load to 0. An empty or missing v keeps the capacity, and a capacity of
// 0 is raised to 1 whether it comes from the sheet or was there before.
INSTANTIATE_TEST_SUITE_P(Rules, SheetLoadTest, ::testing::Values(
    SheetLoadCase{0, 100, "&u=500", 0, 100},
    SheetLoadCase{20, 100, "&u=500", 500, 100},
    SheetLoadCase{20, 100, "&v=", 0, 100},
    SheetLoadCase{0, 100, "&v=300", 0, 300},
    SheetLoadCase{0, 100, "&v=0", 0, 1},
    SheetLoadCase{0, 0, "", 0, 1}));

TEST_F(PlayerCharacterTest, CarriedWeightIsCountedOnceAndNeverBelowZero)
{
    Carry(10, 30);
    Carry(11, 5);
    EXPECT_EQ(me.Load, 35);
    Carry(10, 30); // an update is not counted again
    EXPECT_EQ(me.Load, 35);

    me.Load = 20; // the sheet said less than the items weigh
    // 20 - 30 would be -10, so the load stops at 0.
    EXPECT_TRUE(me.RemoveObject(StatusRecord(MakeRecord("&C=12&E=1&T=10"))));
    EXPECT_EQ(me.Load, 0);
    // True although nothing has this id, and the load is not touched. The code 11 record below is
    // refused instead.
    EXPECT_TRUE(me.RemoveObject(StatusRecord(MakeRecord("&C=12&E=1&T=99"))));
    EXPECT_FALSE(me.RemoveObject(StatusRecord(MakeRecord("&C=11&E=1&T=11"))));
    EXPECT_EQ(me.Objects.size(), 1u);

    me.Load = 50;
    EXPECT_TRUE(me.RemoveObject(StatusRecord(MakeRecord("&C=12&E=1&T=11"))));
    EXPECT_EQ(me.Load, 45);
    // A weight at the top of the range still comes off again exactly.
    Carry(13, std::numeric_limits<int64_t>::max());
    // 45 plus the largest value does not fit in 64 signed bits. Capping the sum at the maximum
    // would leave 0 after the removal instead of 45.
    EXPECT_TRUE(me.RemoveObject(StatusRecord(MakeRecord("&C=12&E=1&T=13"))));
    EXPECT_EQ(me.Load, 45);
    Carry(12, 7);
    // Clearing has to reset the load together with the objects, or the weight of the dropped items
    // would stay counted.
    EXPECT_EQ(me.Clear(), 0);
    EXPECT_EQ(me.Load, 0);
    EXPECT_TRUE(me.Objects.empty());
}

class FightRowTest : public PlayerCharacterTest {
protected:
    void SetUp() override
    {
        // Wider than 32 bits, so the row must be found by both halves, {5, 1}.
        me.Id = 4294967296LL + 5;
        me.Name = "我";
        me.Team = 1;
        me.Hp = 200;
    }
};

TEST_F(FightRowTest, HitsLowerHpAndActionsSetMpAndAp)
{
    list.AddRow("head", 0, 0);
    // The team header is at row 1, so the player's row belongs two below it, at row 3.
    list.AddRow("战队 1", 0, 0);
    list.AddRow("-----", 0, 0);
    // Being hit lowers Hp by D and takes S as the status: 200 - 30 - 45 = 125, with 2 left from
    // the second hit.
    EXPECT_EQ(me.ApplyFightEvent(FightRecord(MakeRecord("&C=22&A=7&V=" + std::to_string(me.Id) + "&D=30&S=1")), list), 1);
    EXPECT_EQ(me.ApplyFightEvent(FightRecord(MakeRecord("&C=22&A=7&V=" + std::to_string(me.Id) + "&D=45&S=2")), list), 1);
    EXPECT_EQ(me.Hp, 125);
    EXPECT_EQ(me.Status, 2);
    // Damage at the ends of the range wraps and comes back, never undefined.
    const std::string id = std::to_string(me.Id);
    const std::string max = std::to_string(std::numeric_limits<int64_t>::max());
    const std::string min = std::to_string(std::numeric_limits<int64_t>::min());
    // Taking off -2^63 moves Hp by half the 64-bit range, so two such hits move it by 2^64, a full
    // turn back to 125.
    me.ApplyFightEvent(FightRecord(MakeRecord("&C=22&A=7&V=" + id + "&D=" + min + "&S=2")), list);
    me.ApplyFightEvent(FightRecord(MakeRecord("&C=22&A=7&V=" + id + "&D=" + min + "&S=2")), list);
    EXPECT_EQ(me.Hp, 125);
    const int row = list.FindRowOfPair(ObjectListBox::SplitId(me.Id));
    EXPECT_EQ(row, 3);
    // Four rows after four hits: the first hit added the row and the later ones replaced its text.
    EXPECT_EQ(list.GetCount(), 4);

    // As the actor the player takes ap and m. D is aimed at the victim, so Hp stays at 125.
    EXPECT_EQ(me.ApplyFightEvent(FightRecord(MakeRecord("&C=22&A=" + std::to_string(me.Id) + "&V=7&ap=9&m=70&D=5")), list), 1);
    EXPECT_EQ(me.Ap, 9);
    EXPECT_EQ(me.Mp, 70);
    EXPECT_EQ(me.Hp, 125);
    EXPECT_EQ(list.GetRowText(3), "我            2      9    70");

    const auto before = list.RowTexts;
    // The player is neither actor nor victim here, so the result is 0 and neither Hp nor a row may
    // change.
    EXPECT_EQ(me.ApplyFightEvent(FightRecord(MakeRecord("&C=22&A=7&V=8&D=50")), list), 0);
    EXPECT_EQ(me.Hp, 125);
    EXPECT_EQ(list.RowTexts, before);
}

TEST_F(FightRowTest, TeamLineAndListPlacement)
{
    // A player with team -1 gets the bare name, without the columns for status, Ap and Mp.
    me.Team = -1;
    EXPECT_EQ(me.GetTeamLine(), "我");
    me.Team = 0;
    me.Status = 3;
    me.Ap = 12;
    me.Mp = 5000000000LL;
    me.Poisoned = true;
    me.Idle = true;
    // Both flags are set but only the poison mark is shown. A ten-digit Mp widens its column and
    // is not cut.
    EXPECT_EQ(me.GetTeamLine(), "我<毒发中>    3      12   5000000000");

    // No team insert position for an unknown team: no row is written.
    me.Team = 2;
    // The result is 1 because the player is the victim; it does not promise that a row was
    // written.
    EXPECT_EQ(me.ApplyFightEvent(FightRecord(MakeRecord("&C=22&V=" + std::to_string(me.Id))), list), 1);
    EXPECT_EQ(list.GetCount(), 0);

    // 战队 1 is at row 6, so the insert position is 8, just before the 其他 header.
    for (const char* row : {"场景：x", "-----", "战队 0", "-----", "", "-----", "战队 1", "-----", "其他：", "-----"})
        list.AddRow(row, 0, 0);
    me.Team = 1;
    me.InsertOrUpdateInList(list, true);
    const int row = list.FindRowOfPair(ObjectListBox::SplitId(me.Id));
    EXPECT_EQ(row, 8);
    EXPECT_EQ(list.GetRowText(row), me.GetTeamLine());
    me.IdText = "me";
    // The same row is rewritten with the display name; the flag chooses the text and not the
    // place.
    me.InsertOrUpdateInList(list, false);
    EXPECT_EQ(list.GetRowText(row), me.GetDisplayName(true));
}

TEST_F(PlayerCharacterTest, WornStateFollowsTheNumberedPairs)
{
    for (int64_t id : {100, 101, 102, 103})
        Carry(id, 1);
    me.Objects[1].EquipSlot = 4;
    me.Objects[1].CanEquip = true;
    me.Objects[3].EquipSlot = 9;
    // B gives the first number, so reading starts at I3 and runs to the first missing number. I5
    // is absent, so I6 is never reached and object 103 keeps its 9. A slot other than 0 also sets
    // CanEquip, while a slot of 0 leaves that flag as it was.
    me.ApplyEquipState(MakeRecord("&C=14&B=3&I3=100&E3=7&I4=101&E4=0&I6=103&E6=1"));
    EXPECT_EQ(me.Objects[0].EquipSlot, 7);
    EXPECT_TRUE(me.Objects[0].CanEquip);
    EXPECT_EQ(me.Objects[1].EquipSlot, 0); // cleared, still wieldable
    EXPECT_TRUE(me.Objects[1].CanEquip);
    EXPECT_EQ(me.Objects[3].EquipSlot, 9); // after the gap at I5
    EXPECT_FALSE(me.Objects[2].CanEquip);

    // The pair without a number is applied too, and without B the numbering starts at 1. The
    // unknown id 999 is passed over without ending the run, so I2 still takes effect.
    me.ApplyEquipState(MakeRecord("&C=14&I=102&E=12&I1=999&E1=3&I2=103&E2=2"));
    EXPECT_EQ(me.Objects[2].EquipSlot, 12);
    EXPECT_EQ(me.Objects[3].EquipSlot, 2);
}

TEST_F(PlayerCharacterTest, SkillBatchReplacesTheListAndLinksMappedSkills)
{
    AddSkill("&C=13&S=old&L=1");
    // B=1 opens a batch and empties the list, which drops the skill added before it.
    AddSkill("&C=13&S=sword&L=50&B=1");
    AddSkill("&C=13&S=parry&L=40&M=sword");
    AddSkill("&C=13&S=swordx&L=60&M=sword");
    // Names a target that is not in the list; the skill is still stored.
    AddSkill("&C=13&S=blade&L=10&M=nosuch");
    ASSERT_EQ(me.Skills.size(), 4u);
    EXPECT_EQ(me.FindSkillById("old"), nullptr);
    EXPECT_FALSE(me.FindSkillById("sword")->HasMapped); // linked only at the batch end

    // E=1 closes the batch and triggers the linking. A skill that is already known is updated in
    // place, so its level becomes 61 and the count stays 4.
    me.AddSkill(SkillRecord(MakeRecord("&C=13&S=swordx&L=61&M=sword&E=1")));
    SkillRecord* sword = me.FindSkillById("sword");
    ASSERT_NE(sword, nullptr);
    EXPECT_TRUE(sword->HasMapped);
    EXPECT_EQ(sword->MappedSkill, "parry");
    EXPECT_EQ(me.FindSkillById("swordx")->Level, 61);
    EXPECT_EQ(me.Skills.size(), 4u);
}

TEST_F(PlayerCharacterTest, SkillBatchMapsTheLastMappedSkill)
{
    AddSkill("&C=13&S=sword&B=1");
    AddSkill("&C=13&S=swordx&M=sword");
    // Two skills map to sword, and the one added later wins.
    EXPECT_NE(me.AddSkill(SkillRecord(MakeRecord("&C=13&S=swordy&M=sword&E=1"))), 0);
    EXPECT_EQ(me.FindSkillById("sword")->MappedSkill, "swordy");
}

TEST_F(PlayerCharacterTest, SkillDetailsMergeOnlyIntoKnownSkills)
{
    AddSkill("&C=13&S=sword&L=50&E=1");
    // Code 16 adds details to a skill that code 13 has created. It carries no L, so level 50 must
    // survive the merge.
    EXPECT_NE(me.AddSkill(SkillRecord(MakeRecord("&C=16&S=sword&N=剑法&s=1"))), 0);
    EXPECT_EQ(me.FindSkillByName("剑法"), me.FindSkillById("sword"));
    EXPECT_EQ(me.FindSkillById("sword")->Level, 50);
    EXPECT_TRUE(me.FindSkillById("sword")->Castable);
    // Details for an unknown skill give 0 and do not create an entry.
    EXPECT_EQ(me.AddSkill(SkillRecord(MakeRecord("&C=16&S=blade&N=刀法"))), 0);
    EXPECT_EQ(me.FindSkillByName("刀法"), nullptr);
    // A record of a foreign kind is not handled; its own code comes back, so a nonzero result
    // alone does not prove that a skill was stored.
    EXPECT_EQ(me.AddSkill(SkillRecord(MakeRecord("&C=28&S=sword"))), 28);
}

TEST_F(PlayerCharacterTest, SpellsNeedTheirSkillAndAreNamedAfterIt)
{
    AddSkill("&C=13&S=sword&E=1");
    // The skill must have its name before the spells arrive, because that name becomes the first
    // part of theirs: 剑法 and 斩 give 剑法之斩.
    me.AddSkill(SkillRecord(MakeRecord("&C=16&S=sword&N=剑法")));
    AddSpell("&S=sword&M=slash&N=斩");
    // Spells are not checked for duplicates, so this one is stored twice. The blade spell below is
    // dropped because its skill is unknown.
    AddSpell("&S=sword&M=slash&N=斩");
    AddSpell("&S=blade&M=cut&N=劈");
    ASSERT_EQ(me.Spells.size(), 2u);
    EXPECT_EQ(me.Spells[0].SpellName, "剑法之斩");
    EXPECT_EQ(me.Spells[1].SpellName, "剑法之斩");
}

// State of the one known skill, the skill the spell asks for, and the expected line, which is
// empty when the spell cannot be cast.
struct CastCase {
    const char* mappedSkill;
    bool castable;
    const char* spellSkill;
    const char* command;
};
void PrintTo(const CastCase& c, std::ostream* os) { *os << "mapped " << c.mappedSkill << (c.castable ? ", castable" : ""); }

class CastCommandTest : public PlayerCharacterTest, public ::testing::WithParamInterface<CastCase> {};

TEST_P(CastCommandTest, FormatsTheCastLine)
{
    AddSkill(std::string("&C=13&S=sword&E=1"));
    SkillRecord* s = me.FindSkillById("sword");
    // Written straight into the stored skill, which sets each combination without a batch or a
    // detail record.
    s->MappedSkill = GetParam().mappedSkill;
    s->Castable = GetParam().castable;
    SpellRecord p;
    p.SkillId = GetParam().spellSkill;
    p.CastName = "slash";
    EXPECT_EQ(me.FormatCastCommand(p), GetParam().command);
}

// A mapped skill is used in the command whether or not the base skill is castable. Without one the
// skill's own id is used, but only if it is castable. A spell of an unknown skill gives an empty
// line.
INSTANTIATE_TEST_SUITE_P(Skills, CastCommandTest, ::testing::Values(
    CastCase{"swordx", false, "sword", "/cast swordx slash"},
    CastCase{"swordx", true, "sword", "/cast swordx slash"},
    CastCase{"", true, "sword", "/cast sword slash"},
    CastCase{"", false, "sword", ""},
    CastCase{"swordx", true, "blade", ""}));

// Target kind 1 means self, 2 others and 3 both. Condition 1 means out of a fight, 2 in a fight, 3
// either and 0 neither.
struct UsableCase {
    int targetKind;
    int useCondition;
    bool onSelf;
    bool inFight;
    bool usable;
};
void PrintTo(const UsableCase& c, std::ostream* os) { *os << "target kind " << c.targetKind << ", condition " << c.useCondition << (c.onSelf ? ", on self" : "") << (c.inFight ? ", in a fight" : ""); }

class UsableSpellTest : public PlayerCharacterTest, public ::testing::WithParamInterface<UsableCase> {};

TEST_P(UsableSpellTest, FiltersByTargetAndFightState)
{
    me.Id = 1;
    // Passes every case, so it is always the first result and shows that the order of Spells is
    // kept.
    SpellRecord other;
    other.TargetKind = 3;
    other.UseCondition = 3;
    SpellRecord x;
    x.TargetKind = GetParam().targetKind;
    x.UseCondition = GetParam().useCondition;
    me.Spells = {other, x};
    // Receives pointers into me.Spells, not copies, so they stop being valid once that vector
    // grows or is replaced.
    std::vector<SpellRecord*> out;
    me.CollectUsableSpells(out, GetParam().onSelf ? 1 : 2, GetParam().inFight);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], &me.Spells[0]);
    EXPECT_EQ(out.size(), GetParam().usable ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Rules, UsableSpellTest, ::testing::Values(
    UsableCase{2, 3, true, false, false},  // others only, aimed at self
    UsableCase{2, 3, false, false, true},
    UsableCase{1, 3, false, true, false},  // self only, aimed at another
    UsableCase{1, 3, true, true, true},
    UsableCase{3, 2, false, false, false}, // fight only, out of fight
    UsableCase{3, 2, false, true, true},
    UsableCase{3, 1, false, true, false},
    UsableCase{3, 1, false, false, true},
    UsableCase{3, 0, false, false, false}, // never, though described as any time
    UsableCase{3, 0, false, true, false}));

} // namespace

}  // namespace pellor
