/*
 * Reads a spell from its record, copies it without the record part and words when and on whom it
 * can be used.
 */
#include "pellor/core/model/SpellRecord.h"

namespace pellor {

SpellRecord::SpellRecord(const ServerRecord& source)
{
    Text = source.Text;
    // Any other kind leaves the fields at their defaults, with Text and Kind already set.
    if (ParseKind() != 28)
        return;
    SkillId = GetValue("S");
    CastName = GetValue("M");
    SpellName = GetValue("N");
    MpCost = GetInt("R");
    ApCost = GetInt("A");
    TargetKind = GetInt("T");
    UseCondition = GetInt("V");
}

SpellRecord::SpellRecord(const SpellRecord& other) : ServerRecord()
{
    CopySpell(other);
}

// Unlike the copy constructor, this leaves the target's own Text and Kind as they were.
SpellRecord& SpellRecord::operator=(const SpellRecord& other)
{
    CopySpell(other);
    return *this;
}

SpellRecord::~SpellRecord() = default;

void SpellRecord::CopySpell(const SpellRecord& other)
{
    SkillId = other.SkillId;
    CastName = other.CastName;
    SpellName = other.SpellName;
    MpCost = other.MpCost;
    ApCost = other.ApCost;
    TargetKind = other.TargetKind;
    UseCondition = other.UseCondition;
}

// Joins a time phrase and a target phrase: condition 2 with target kind 4 gives "战斗中对本队队员使用".
// Condition 3 has no case of its own and shares the default with unknown values.
std::string SpellRecord::DescribeUse() const
{
    std::string out;
    switch (UseCondition) {
    case 1: out = "非战斗中"; break;
    case 2: out = "战斗中"; break;
    default: out = "随时"; break;
    }
    switch (TargetKind) {
    case 1: out += "对自己使用"; break;
    case 2: out += "对别人使用"; break;
    case 3: out += "对任何目标使用"; break;
    case 4: out += "对本队队员使用"; break;
    case 5: out += "对本队全体"; break;
    case 6: out += "对敌方全体"; break;
    default: out += "使用"; break;
    }
    return out;
}

}  // namespace pellor
