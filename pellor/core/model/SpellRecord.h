#pragma once
// One spell or special move of the own character (kind 28).
#include "pellor/core/model/ServerRecord.h"

namespace pellor {

class SpellRecord : public ServerRecord {
public:
    std::string SkillId;
    std::string CastName;
    std::string SpellName;
    int32_t MpCost = 0;
    int32_t ApCost = 0;
    int32_t TargetKind = 0;
    int32_t UseCondition = 0;

    SpellRecord() = default;
    explicit SpellRecord(const ServerRecord& source);
    // Copies carry the spell only: an empty text and kind 0.
    SpellRecord(const SpellRecord& other);
    SpellRecord& operator=(const SpellRecord& other);
    ~SpellRecord() override;

    std::string DescribeUse() const;

private:
    void CopySpell(const SpellRecord& other);
};

}  // namespace pellor
