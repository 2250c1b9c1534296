/*
 * Gives a skill its default name and manages the spells it owns.
 */
#include "kestrin/session/model/Skill.h"

namespace kestrin {

Skill::Skill()
{
    SetString("name", "普通技能");
}

Skill::~Skill() = default;

bool Skill::CanEnableAs(std::string_view kind) const
{
    const std::string valid = GetString("valid_enable");
    // A plain substring search, so "sword" also matches inside "longsword".
    return !valid.empty() && valid.find(kind) != std::string::npos;
}

SkillSpell* Skill::GetOrAddSpell(std::string_view key)
{
    // Looked up by view; a std::string key is built only for a new spell.
    auto it = spells_.find(key);
    if (it == spells_.end())
        it = spells_.emplace(std::string(key), std::make_unique<SkillSpell>()).first;
    return it->second.get();
}

SkillSpell* Skill::FindSpell(std::string_view key) const
{
    auto it = spells_.find(key);
    return it == spells_.end() ? nullptr : it->second.get();
}

}  // namespace kestrin
