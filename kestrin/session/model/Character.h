/*
 * Declares a world object of kind 4 that adds levels, learned points, a skill map and prepared
 * skills. Setters write single entries, and CopyToPrepared moves a choice from the map into the
 * prepared tree.
 */
#pragma once
// A person, with its four skill trees keyed by skill or kind name.
#include <cstdint>
#include <string>
#include <string_view>

#include "kestrin/session/model/ValueTree.h"
#include "kestrin/session/model/WorldObject.h"

namespace kestrin {

class Character : public WorldObject {
public:
    Character();
    ~Character() override;

    bool IsKind(int kind) const override;

    int32_t GetSkillLevel(std::string_view skill) const;
    int SetSkillLevel(std::string_view skill, int32_t level);
    int32_t GetLearned(std::string_view skill) const;
    void SetLearned(std::string_view skill, int32_t points);
    std::string GetSkillMap(std::string_view kind) const;
    void SetSkillMap(std::string_view kind, std::string_view skill);
    // prepared[kind] = skill map[kind]
    void CopyToPrepared(std::string_view kind);
    // Gives the skill as it was at the last CopyToPrepared; a later SetSkillMap does not change
    // it.
    std::string GetPrepared(std::string_view kind) const;
    void ClearSkillData();

    // These references show the live trees, so they change with later setter calls and end with
    // the character.
    const ValueTree& SkillLevelsTree() const { return skillLevels_; }
    const ValueTree& LearnedTree() const { return learned_; }
    const ValueTree& SkillMapTree() const { return skillMap_; }
    const ValueTree& PreparedTree() const { return prepared_; }

private:
    ValueTree skillLevels_;
    ValueTree learned_;
    ValueTree skillMap_;
    ValueTree prepared_;
};

}  // namespace kestrin
