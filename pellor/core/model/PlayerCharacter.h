#pragma once
// The own character: its carried items, its sheet, worn equipment, skills and
// spells. Pointers into Skills and Spells last until the vector next changes.
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/SkillRecord.h"
#include "pellor/core/model/SpellRecord.h"

#include <vector>

namespace pellor {

class PlayerCharacter : public ObjectContainer {
public:
    std::vector<SkillRecord> Skills;
    std::vector<SpellRecord> Spells;
    int32_t Age = 0;
    int32_t Level = 0;
    int64_t Hp = 0;
    int64_t EffHp = 0;
    int64_t MaxHp = 0;
    int64_t MaxMp = 0;
    int64_t Jiali = 0;
    int32_t Strength = 0;
    int32_t Constitution = 0;
    int32_t Wisdom = 0;
    int32_t Agility = 0;
    int64_t Attack = 0;
    int64_t AttackBonus = 0;
    int64_t Defence = 0;
    int64_t DefenceBonus = 0;
    int64_t Reputation = 0;
    std::string Gender;
    int64_t Experience = 0;
    int64_t Kills = 0;
    int64_t PlayerKills = 0;
    int64_t NextExperience = 0;
    int64_t ExperienceExtra = 0;
    std::string Master;
    std::string Profession;
    int64_t Load = 0;
    // Divides the load percentage, so never 0.
    int64_t Capacity = 1;

    PlayerCharacter();
    ~PlayerCharacter() override;

    // Kinds 23 (current values) and 15 (the sheet); false for any other kind.
    bool ApplyStatus(const ServerRecord& record);
    void ApplyEquipState(const ServerRecord& record);
    void InsertOrUpdateInList(ObjectListBox& list, bool insert);

    std::string GetTeamLine() const override;
    int ApplyFightEvent(const FightRecord& fight, ObjectListBox& list) override;
    int AddStatusRecord(StatusRecord status) override;
    int AddOrUpdateObject(GameObject& g) override;
    bool RemoveObject(StatusRecord left) override;
    int Clear() override;

    int AddSkill(const SkillRecord& skill);
    SkillRecord* FindSkillById(const std::string& id);
    SkillRecord* FindSkillByName(const std::string& name);
    void AddSpell(SpellRecord& spell);
    void CollectUsableSpells(std::vector<SpellRecord*>& out, int64_t targetId, bool inFight);
    std::string FormatCastCommand(const SpellRecord& spell);

private:
    void ApplyCurrentValues();
    void ApplySheet();
    void LinkMappedSkills();
};

}  // namespace pellor
