/*
 * Builds a person with default names and keeps its skill data in four trees apart from the
 * properties, so a skill called "name" cannot clash with the person's own name. Unknown skills
 * read as 0 or an empty string.
 */
#include "kestrin/session/model/Character.h"

namespace kestrin {

Character::Character()
{
    SetString("name", "某人");
    SetString("id", "mou ren");
}

Character::~Character() = default;

bool Character::IsKind(int kind) const
{
    return kind == 4;
}

int32_t Character::GetSkillLevel(std::string_view skill) const
{
    return skillLevels_.GetInt(skill);
}

int Character::SetSkillLevel(std::string_view skill, int32_t level)
{
    skillLevels_.SetInt(skill, level);
    // The result is 1 whether the level is new or replaces another.
    return 1;
}

int32_t Character::GetLearned(std::string_view skill) const
{
    return learned_.GetInt(skill);
}

void Character::SetLearned(std::string_view skill, int32_t points)
{
    learned_.SetInt(skill, points);
}

std::string Character::GetSkillMap(std::string_view kind) const
{
    return skillMap_.GetString(kind);
}

void Character::SetSkillMap(std::string_view kind, std::string_view skill)
{
    skillMap_.SetString(kind, skill);
}

void Character::CopyToPrepared(std::string_view kind)
{
    // A kind without a mapping is stored as an empty string, not left out.
    prepared_.SetString(kind, skillMap_.GetString(kind));
}

std::string Character::GetPrepared(std::string_view kind) const
{
    return prepared_.GetString(kind);
}

void Character::ClearSkillData()
{
    // Properties such as name and id are left alone.
    skillLevels_.Clear();
    learned_.Clear();
    skillMap_.Clear();
    prepared_.Clear();
}

}  // namespace kestrin
