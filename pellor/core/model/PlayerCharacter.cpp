/*
 * Turns server records into the state of the own character. ApplyStatus stores a record's text
 * first, because the helpers it picks read their keys from the object itself. The container
 * overrides pass calls on to the base and adjust Load where the carried items change. Skills have
 * to be stored before the spells and cast commands that look them up by id, and the links between
 * mapped skills are made once a skill list is complete.
 */
#include "pellor/core/model/PlayerCharacter.h"

#include "pellor/core/model/FightRecord.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/TextFormat.h"
#include "pellor/core/model/WrappingArithmetic.h"

#include <algorithm>
#include <cstdint>

namespace pellor {

PlayerCharacter::PlayerCharacter()
{
    Name.clear();
}

PlayerCharacter::~PlayerCharacter() = default;

bool PlayerCharacter::ApplyStatus(const ServerRecord& record)
{
    Text = record.Text;
    switch (ParseKind()) {
    case 23: ApplyCurrentValues(); break;
    case 15: ApplySheet(); break;
    default: return false;
    }
    // A sheet with &v=0 holds a non-empty value, so it does reach Capacity as 0 and is raised to 1
    // here.
    if (Capacity == 0)
        Capacity = 1;
    return true;
}

void PlayerCharacter::ApplyCurrentValues()
{
    if (HasValue("hp"))
        Hp = GetInt64("hp");
    if (HasValue("mp"))
        Mp = GetInt64("mp");
    if (HasValue("eh"))
        EffHp = GetInt64("eh");
    if (HasValue("mm"))
        MaxMp = GetInt64("mm");
    // Assigned without a test: a record lacking jl sets it to 0, while the four values above keep
    // what they had.
    Jiali = GetInt64("jl");
    ReadFightState();
    ReadStateFlags(*this, FlagRule::NonZero);
}

void PlayerCharacter::ApplySheet()
{
    // For values a sheet may omit: an absent or empty key leaves the field alone, whereas a plain
    // assignment resets it to 0 or an empty string.
    auto setIfPresent = [this](const char* key, int64_t& field) {
        if (HasValue(key))
            field = GetInt64(key);
    };
    if (HasValue("o"))
        IdText = GetValue("o");
    if (HasValue("p"))
        Name = GetValue("p");
    Gender = GetValue("q");
    Title = GetValue("t");
    Profession = GetValue("r");
    Age = GetInt("a");
    Level = GetInt("b");
    Reputation = GetInt64("c");
    // The carried items keep the load once counted.
    if (Load != 0)
        Load = GetInt64("u");
    setIfPresent("v", Capacity);
    Experience = GetInt64("exp");
    NextExperience = GetInt64("nex");
    ExperienceExtra = GetInt64("sk");
    Master = GetValue("master");
    Strength = GetInt("E");
    Constitution = GetInt("F");
    Wisdom = GetInt("G");
    Agility = GetInt("H");
    Attack = GetInt64("I");
    AttackBonus = GetInt64("J");
    Defence = GetInt64("K");
    DefenceBonus = GetInt64("L");
    setIfPresent("e", Hp);
    setIfPresent("f", Mp);
    setIfPresent("i", EffHp);
    setIfPresent("h", MaxMp);
    setIfPresent("g", MaxHp);
    setIfPresent("m", PlayerKills);
    setIfPresent("n", Kills);
}

// Walks numbered keys from the number in B until an id is 0 or absent. With
// &B=1&I1=5&E1=7&I2=9&E2=0, object 5 gets slot 7, object 9 gets slot 0 and the missing I3 ends the
// loop. Ids that are not carried are passed over.
void PlayerCharacter::ApplyEquipState(const ServerRecord& record)
{
    const std::string first = record.GetValue("B");
    int64_t n = ServerRecord::ToInt(first);
    std::string suffix = first;
    for (;;) {
        const int64_t id = record.GetInt64("I" + suffix);
        if (id == 0)
            break;
        if (GameObject* o = FindById(id)) {
            o->EquipSlot = record.GetInt("E" + suffix);
            if (o->EquipSlot != 0)
                o->CanEquip = true;
        }
        suffix = std::to_string(++n);
    }
}

void PlayerCharacter::InsertOrUpdateInList(ObjectListBox& list, bool insert)
{
    if (insert)
        GameObject::InsertIntoList(list);
    else
        GameObject::UpdateInList(list);
}

std::string PlayerCharacter::GetTeamLine() const
{
    if (Team == -1)
        return Name;
    return FormatText("%-14s%-7d%-5d%lld", (Name + StatusTag(false)).c_str(), Status, Ap,
                      static_cast<long long>(Mp));
}

int PlayerCharacter::ApplyFightEvent(const FightRecord& fight, ObjectListBox& list)
{
    // The actor is tested first: if both ids are this character, Mp and Ap change but Status and
    // Hp do not.
    if (fight.ActorId == Id) {
        Mp = fight.ActorMp;
        Ap = fight.ActorAp;
    } else if (fight.VictimId == Id) {
        Status = fight.VictimStatus;
        Hp = WrappingSub(Hp, fight.Damage);
    } else {
        return 0;
    }
    // An existing row is deleted and inserted again at the same index, so it keeps its place. A
    // new one goes where TeamInsertPos says; on -1 no row is added, yet the event still counts as
    // handled.
    const RowPair key = ObjectListBox::SplitId(Id);
    int row = list.FindRowOfPair(key);
    if (row == -1)
        row = list.TeamInsertPos(Team);
    else
        list.DeleteRow(row);
    if (row != -1)
        list.InsertRow(row, GetTeamLine(), key.First, key.Second);
    return 1;
}

int PlayerCharacter::AddStatusRecord(StatusRecord status)
{
    return ObjectContainer::AddStatusRecord(status);
}

int PlayerCharacter::AddOrUpdateObject(GameObject& g)
{
    const int result = ObjectContainer::AddOrUpdateObject(g);
    if (result == 1)
        Load = WrappingAdd(Load, g.Weight);
    return result;
}

bool PlayerCharacter::RemoveObject(StatusRecord left)
{
    // The weight is read before the base call, after which the pointer is only tested, not
    // followed. The kind check works because passing by value copy-constructs the record; an
    // assigned one would have kind 0.
    const GameObject* o = left.Kind == 12 ? FindById(left.ObjectId) : nullptr;
    const int64_t weight = o ? o->Weight : 0;
    const bool removed = ObjectContainer::RemoveObject(left);
    if (o) {
        Load = WrappingSub(Load, weight);
        if (Load < 0)
            Load = 0;
    }
    return removed;
}

int PlayerCharacter::Clear()
{
    ObjectContainer::Clear();
    Load = 0;
    return 0;
}

// Kind 13 records form a list: B=1 on the first empties Skills, E=1 on the last links the mappings
// and returns 1, those between return 0. Kind 16 adds details to a skill already stored and
// returns 0 if there is none. Any other kind is returned as it is.
int PlayerCharacter::AddSkill(const SkillRecord& skill)
{
    if (skill.Kind == 13) {
        if (skill.IsOne("B"))
            Skills.clear();
        if (SkillRecord* known = FindSkillById(skill.SkillId))
            *known = skill;
        else
            Skills.push_back(skill);
        if (!skill.IsOne("E"))
            return 0;
        // Linking waits for the last entry, since a base skill may arrive after the skill mapped
        // onto it.
        LinkMappedSkills();
        return 1;
    }
    if (skill.Kind == 16) {
        SkillRecord* known = FindSkillById(skill.SkillId);
        if (!known)
            return 0;
        known->MergeFrom(skill);
        return 1;
    }
    return skill.Kind;
}

// Turns each MappedTo around: if skill x has MappedTo "sword", the skill "sword" gets HasMapped
// and MappedSkill "x". When several name the same base, the later one in the list wins, apart from
// the parry case below.
void PlayerCharacter::LinkMappedSkills()
{
    for (const SkillRecord& r : Skills) {
        if (r.MappedTo.empty())
            continue;
        SkillRecord* base = FindSkillById(r.MappedTo);
        if (!base)
            continue;
        base->HasMapped = true;
        // parry, once mapped onto a base skill, keeps it.
        if (base->MappedSkill != "parry")
            base->MappedSkill = r.SkillId;
    }
}

SkillRecord* PlayerCharacter::FindSkillById(const std::string& id)
{
    const auto s = std::find_if(Skills.begin(), Skills.end(), [&](const SkillRecord& e) { return e.SkillId == id; });
    return s == Skills.end() ? nullptr : &*s;
}

// Names come with kind 16, so a skill without its details still has an empty name here.
SkillRecord* PlayerCharacter::FindSkillByName(const std::string& name)
{
    const auto s = std::find_if(Skills.begin(), Skills.end(), [&](const SkillRecord& e) { return e.SkillName == name; });
    return s == Skills.end() ? nullptr : &*s;
}

void PlayerCharacter::AddSpell(SpellRecord& spell)
{
    const SkillRecord* skill = FindSkillById(spell.SkillId);
    if (!skill)
        return;
    // Prefixes the skill's name in the caller's own object, so passing the same spell twice would
    // prefix it twice.
    spell.SpellName = FormatText("%s之%s", skill->SkillName.c_str(), spell.SpellName.c_str());
    Spells.push_back(spell);
}

void PlayerCharacter::CollectUsableSpells(std::vector<SpellRecord*>& out, int64_t targetId, bool inFight)
{
    for (SpellRecord& x : Spells) {
        // Aiming at oneself rules out kind 2, aiming at another rules out kind 1. Use condition 3
        // fits in and out of a fight, 2 only inside, 1 only outside. The pointers are appended to
        // out and go stale when Spells changes.
        const int excludedTarget = targetId == Id ? 2 : 1;
        if (x.TargetKind == excludedTarget)
            continue;
        const bool usable = inFight ? (x.UseCondition == 2 || x.UseCondition == 3)
                                    : (x.UseCondition == 1 || x.UseCondition == 3);
        if (usable)
            out.push_back(&x);
    }
}

std::string PlayerCharacter::FormatCastCommand(const SpellRecord& spell)
{
    const SkillRecord* k = FindSkillById(spell.SkillId);
    if (!k)
        return {};
    // The mapped skill takes precedence over the skill's own id: with MappedSkill "x" and CastName
    // "cut" the result is "/cast x cut", even if Castable is false.
    if (!k->MappedSkill.empty())
        return FormatText("/cast %s %s", k->MappedSkill.c_str(), spell.CastName.c_str());
    if (k->Castable)
        return FormatText("/cast %s %s", k->SkillId.c_str(), spell.CastName.c_str());
    return {};
}

}  // namespace pellor
