// Object kinds, constructor defaults, skills, exits and slot names.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/EquipSlotName.h"
#include "kestrin/session/model/Item.h"
#include "kestrin/session/model/Room.h"
#include "kestrin/session/model/RoomExit.h"
#include "kestrin/session/model/Skill.h"

namespace kestrin {

namespace {

// Lies outside the probed kinds -1 to 6, so a case with this value expects a refusal for each of
// them.
constexpr int kNoKind = -100;

// Holds a factory instead of an object, because gtest copies its parameters and a WorldObject
// cannot be copied.
struct KindCase {
    const char* name;
    std::function<std::unique_ptr<PropertySet>()> make;
    int trueKind; // kNoKind: none
    const char* defaultName;
};

// gtest finds this operator by argument type and prints the case name with it; otherwise a failure
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << c.name; }

class ModelKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ModelKinds, AnswersOnlyItsOwnKindAndStartsWithItsName)
{
    const auto object = GetParam().make();
    // Going through all the values also catches an object that answers to a second kind besides
    // its own.
    for (int kind : {-1, 0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        EXPECT_EQ(object->IsKind(kind), kind == GetParam().trueKind) << kind;
    }
    EXPECT_EQ(object->GetString("name"), GetParam().defaultName);
}

// The expected names are written as escaped bytes, so the comparison does not depend on the
// encoding of the source file. The last lambda names the tests after the cases; gtest needs these
// names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Classes, ModelKinds, ::testing::Values(
    KindCase{"Character", [] { return std::make_unique<Character>(); }, 4, "\xc4\xb3\xc8\xcb"},
    KindCase{"Item", [] { return std::make_unique<Item>(); }, 3, "\xce\xef\xc6\xb7"},
    KindCase{"Room", [] { return std::make_unique<Room>(); }, kNoKind, "\xb1\xea\xd7\xbc\xb7\xbf\xbc\xe4"},
    KindCase{"Skill", [] { return std::make_unique<Skill>(); }, kNoKind, "\xc6\xd5\xcd\xa8\xbc\xbc\xc4\xdc"},
    KindCase{"WorldObject", [] { return std::make_unique<WorldObject>(); }, kNoKind, ""},
    KindCase{"RoomExit", [] { return std::make_unique<RoomExit>(); }, kNoKind, ""},
    KindCase{"PropertySet", [] { return std::make_unique<PropertySet>(); }, kNoKind, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelObject, CharacterStartsAsThePlaceholderPerson)
{
    Character person;
    EXPECT_EQ(person.GetString("id"), "mou ren");
    EXPECT_EQ(person.DisplayName(), "\xc4\xb3\xc8\xcb");
    EXPECT_EQ(WorldObject().DisplayName(), "");
}

TEST(ModelObject, LocalValuesAreKeptApartFromServerProperties)
{
    Item item;
    // Both stores get the same path with different values, so a mix-up would show in either of the
    // two reads below.
    item.SetLocalInt("map/bx", 3);
    item.SetInt("map/bx", 9);
    EXPECT_EQ(item.GetLocalInt("map/bx"), 3);
    EXPECT_EQ(item.GetInt("map/bx"), 9);
    item.RemoveKey("map/bx");
    EXPECT_EQ(item.GetLocalInt("map/bx"), 3);
    // The parent key is expected to go together with its only entry.
    EXPECT_TRUE(item.props.IsMissing("map"));
    // A missing number counts as 0, and AddInt returns the new total, 0 + 4 = 4.
    EXPECT_EQ(item.AddInt("amount", 4), 4);
}

TEST(ModelCharacter, SkillTreesAreSeparateAndClearTogether)
{
    Character person;
    EXPECT_EQ(person.SetSkillLevel("sword", 30), 1);
    person.SetLearned("sword", 120);
    person.SetSkillMap("sword", "taiji-jian");
    person.SetSkillMap("parry", "taiji-jian");
    person.SetSkillMap("dodge", "tiyunzong");
    // Mapping a skill does not prepare it; the entry has to be copied over.
    EXPECT_EQ(person.GetPrepared("sword"), "");
    person.CopyToPrepared("sword");
    person.CopyToPrepared("hand"); // nothing mapped: an empty entry
    EXPECT_EQ(person.GetSkillLevel("sword"), 30);
    EXPECT_EQ(person.GetLearned("sword"), 120);
    EXPECT_EQ(person.GetSkillLevel("dodge"), 0);
    EXPECT_EQ(person.GetSkillMap("sword"), "taiji-jian");
    EXPECT_EQ(person.GetPrepared("sword"), "taiji-jian");
    EXPECT_EQ(person.PreparedTree().Count(), 2);
    EXPECT_EQ(person.SkillLevelsTree().Count(), 1);

    ValueArray mapped;
    person.SkillMapTree().StringValues(mapped);
    // Three keys hold two distinct values. Key order is dodge, parry, sword, so tiyunzong comes
    // first and the second taiji-jian is left out.
    EXPECT_EQ(mapped.Items(), (std::vector<std::string>{"tiyunzong", "taiji-jian"}));

    person.ClearSkillData();
    // No count can be negative, so a sum of 0 means that each of the four trees is empty.
    EXPECT_EQ(person.SkillLevelsTree().Count() + person.LearnedTree().Count()
                  + person.SkillMapTree().Count() + person.PreparedTree().Count(), 0);
    EXPECT_EQ(person.GetString("id"), "mou ren");
}

TEST(ModelRoom, ExitsKeepTheirOrderAndLookupsMatchWholeIds)
{
    Room room;
    room.AddExit("north", "\xb1\xb1", "n");
    // An empty name is replaced by the id, as the checks below show.
    RoomExit* unnamed = room.AddExit("gate", "", "s");
    room.AddExit("north", "second", "n");
    // Has to be an ASSERT, since the next line indexes into the list.
    ASSERT_EQ(room.Exits().size(), 3u);
    // Another exit was added after this pointer was handed out, so it must stay valid while the
    // list grows.
    EXPECT_EQ(room.Exits()[1].get(), unnamed);
    EXPECT_EQ(unnamed->GetString("name"), "gate");
    EXPECT_EQ(unnamed->GetString("dir"), "s");

    EXPECT_EQ(room.FindExit("north"), "\xb1\xb1"); // the first of equal ids
    EXPECT_EQ(room.FindExit("gate"), "gate");
    // An unknown id gives "out", and so do a prefix, another letter case and an empty id.
    // FindExitById returns nullptr instead.
    EXPECT_EQ(room.FindExit("nor"), "out");
    EXPECT_EQ(room.FindExit("North"), "out");
    EXPECT_EQ(room.FindExit(""), "out");
    EXPECT_EQ(room.FindExitById("north"), room.Exits()[0].get());
    EXPECT_EQ(room.FindExitById("northeast"), nullptr);

    room.ClearExits();
    EXPECT_TRUE(room.Exits().empty());
    EXPECT_EQ(room.FindExit("north"), "out");
}

struct EnableCase {
    const char* validEnable; // nullptr: property missing
    const char* kind;
    bool expected;
};

class ModelSkillEnable : public ::testing::TestWithParam<EnableCase> {};

TEST_P(ModelSkillEnable, KindNameAnywhereInValidEnable)
{
    Skill skill;
    if (GetParam().validEnable)
        skill.SetString("valid_enable", GetParam().validEnable);
    EXPECT_EQ(skill.CanEnableAs(GetParam().kind), GetParam().expected);
}

// The kind is searched as a case-sensitive substring, not as a whole entry between commas: "sword"
// is found in "longsword", but "swords" is not found in "sword".
INSTANTIATE_TEST_SUITE_P(Cases, ModelSkillEnable, ::testing::Values(
    EnableCase{"sword", "sword", true},
    EnableCase{"blade,sword,parry", "sword", true},
    EnableCase{"blade,sword,parry", "parry", true},
    EnableCase{"longsword", "sword", true},
    EnableCase{"sword", "swords", false},
    EnableCase{"sword", "Sword", false},
    EnableCase{"blade", "sword", false},
    EnableCase{"", "sword", false},
    EnableCase{"", "", false},
    EnableCase{nullptr, "sword", false}));

TEST(ModelSkill, SpellsAreCreatedOnceWithTheirStartValues)
{
    Skill skill;
    EXPECT_EQ(skill.FindSpell("fire"), nullptr);
    SkillSpell* spell = skill.GetOrAddSpell("fire");
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->name, "");
    EXPECT_EQ(spell->value1, 0);
    EXPECT_EQ(spell->value2, 0);
    EXPECT_EQ(spell->value3, 10);
    EXPECT_EQ(spell->value4, 100);
    EXPECT_EQ(spell->value5, 0);
    EXPECT_EQ(spell->value6, 0);
    spell->value3 = 55;
    // The second call must return the existing entry and not reset it: value3 stays 55 and does
    // not go back to 10.
    EXPECT_EQ(skill.GetOrAddSpell("fire"), spell);
    EXPECT_EQ(skill.GetOrAddSpell("fire")->value3, 55);
    EXPECT_EQ(skill.FindSpell("fire"), spell);
    EXPECT_EQ(skill.FindSpell("fir"), nullptr);
    EXPECT_EQ(skill.FindSpell("fire "), nullptr);

    skill.GetOrAddSpell("aqua");
    skill.GetOrAddSpell("\xb5\xb6");
    std::vector<std::string> keys;
    for (const auto& entry : skill.Spells())
        keys.push_back(entry.first);
    // The spells come out in key order, not in the order they were added. std::string compares
    // bytes as unsigned, so 0xb5 sorts after the ASCII letters.
    EXPECT_EQ(keys, (std::vector<std::string>{"aqua", "fire", "\xb5\xb6"}));
}

TEST(ModelEquipSlots, NamesFitFourBytesAndOutsideSlotsAreEmpty)
{
    for (int slot = 0; slot < 20; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        // Stops the test on a null name, which std::strlen must not be given.
        ASSERT_NE(EquipSlotName(slot), nullptr);
        const std::size_t length = std::strlen(EquipSlotName(slot));
        EXPECT_TRUE(length == 2 || length == 4) << slot;
    }
    EXPECT_STREQ(EquipSlotName(0), "\xce\xde");
    EXPECT_STREQ(EquipSlotName(5), "\xbe\xb1");
    EXPECT_STREQ(EquipSlotName(19), "\xd2\xc2\xb7\xfe");
    // Slots run from 0 to 19; one step outside on either side gives an empty string, not a null
    // pointer.
    EXPECT_STREQ(EquipSlotName(-1), "");
    EXPECT_STREQ(EquipSlotName(20), "");
}

} // namespace

}  // namespace kestrin
