#pragma once
// A skill description with its spells by key.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "kestrin/session/model/PropertySet.h"
#include "kestrin/session/model/SkillSpell.h"

namespace kestrin {

class Skill : public PropertySet {
public:
    using SpellMap = std::map<std::string, std::unique_ptr<SkillSpell>, std::less<>>;

    Skill();
    ~Skill() override;

    // True when "valid_enable" holds the kind name anywhere.
    bool CanEnableAs(std::string_view kind) const;
    SkillSpell* GetOrAddSpell(std::string_view key);
    SkillSpell* FindSpell(std::string_view key) const;
    const SpellMap& Spells() const { return spells_; }

private:
    SpellMap spells_;
};

}  // namespace kestrin
