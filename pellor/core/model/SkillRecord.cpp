/*
 * Reads a skill from either of its two record kinds, merges a later record into a stored skill and
 * formats it for display.
 */
#include "pellor/core/model/SkillRecord.h"

#include "pellor/core/model/TextFormat.h"

#include <cstring>

namespace pellor {

SkillRecord::SkillRecord(const ServerRecord& source)
{
    Text = source.Text;
    switch (ParseKind()) {
    case 13:
        OwnerId = GetInt64("T");
        SkillId = GetValue("S");
        Level = GetInt("L");
        Points = GetInt("P");
        MappedTo = GetValue("M");
        // Any non-empty K counts, even "0"; the same holds for s below.
        Known = HasValue("K");
        break;
    case 16:
        SkillId = GetValue("S");
        SkillName = GetValue("N");
        ValidEnable = GetValue("E");
        Castable = HasValue("s");
        break;
    default:
        break;
    }
}

SkillRecord::~SkillRecord() = default;

// Copies only the fields that the other record's kind supplies, so details do not wipe the level
// and a new level does not wipe the name.
void SkillRecord::MergeFrom(const SkillRecord& other)
{
    // Stored skills were assigned (kind 0), so the kind comes from the text.
    const std::string kind = other.GetValue("C");
    if (kind == "13") {
        Text = other.Text;
        Level = other.Level;
        Points = other.Points;
        Known = other.Known;
        HasMapped = other.HasMapped;
        MappedTo = other.MappedTo;
    } else if (kind == "16") {
        SkillName = other.SkillName;
        ValidEnable = other.ValidEnable;
        Castable = other.Castable;
        if (!other.MappedSkill.empty())
            MappedSkill = other.MappedSkill;
    }
}

std::string SkillRecord::FormatLine() const
{
    // A mapped skill shows its box even when Known is also set. A known "Sword" with id sword,
    // level 5 and 20 points gives "*)Sword(sword)" padded to 30 bytes, then "  5/20".
    const char* mark = HasMapped ? "□" : Known ? "*)" : "  ";
    const std::string name = FormatText("%s%s(%s)", mark, SkillName.c_str(), SkillId.c_str());
    return FormatText("%-30s%3d/%d\n", name.c_str(), Level, Points);
}

bool SkillRecord::CompareById(const SkillRecord& other) const
{
    // Byte order, and false for equal ids, as a sort predicate must be.
    return std::strcmp(SkillId.c_str(), other.SkillId.c_str()) < 0;
}

}  // namespace pellor
