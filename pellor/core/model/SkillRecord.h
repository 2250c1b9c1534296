/*
 * Holds what two record kinds say about one skill, with SkillId as the key that brings them
 * together.
 */
#pragma once
// One skill of the own character (kind 13) or its details (kind 16).
#include "pellor/core/model/ServerRecord.h"

namespace pellor {

class SkillRecord : public ServerRecord {
public:
    int64_t OwnerId = 0;
    std::string SkillId;
    std::string SkillName;
    int32_t Level = 0;
    int32_t Points = 0;
    bool Known = false;
    bool HasMapped = false;
    bool Castable = false;
    std::string MappedTo;
    std::string ValidEnable;
    // The reverse of MappedTo: the id of the skill mapped onto this one. No record supplies it;
    // PlayerCharacter::LinkMappedSkills fills it in.
    std::string MappedSkill;

    SkillRecord() = default;
    SkillRecord(const SkillRecord&) = default;
    SkillRecord& operator=(const SkillRecord&) = default;
    explicit SkillRecord(const ServerRecord& source);
    ~SkillRecord() override;

    void MergeFrom(const SkillRecord& other);
    std::string FormatLine() const;
    bool CompareById(const SkillRecord& other) const;
};

}  // namespace pellor
