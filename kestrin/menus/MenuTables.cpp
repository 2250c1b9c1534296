/*
 * Holds fixed lookup tables for the menus and searches them from front to back; matches are exact
 * and case-sensitive.
 */
#include "kestrin/menus/MenuTables.h"

namespace kestrin {

// The size is fixed by kSkillKindCount, so change both together: a missing entry would leave a
// null pointer at the end, and an extra one does not compile.
const char* const MenuTables::kSkillKinds[kSkillKindCount] = {
    "music", "dagger", "lingfa", "leg",   "axe",   "unarmed", "hammer",   "sword",  "blade",
    "stick", "staff",  "club",   "throwing", "force", "parry", "dodge",   "whip",   "finger",
    "hand",  "zouxiao", "cuff",  "claw",  "strike", "fork",   "spells",   "spear",  "rake",
};

bool MenuTables::IsUnarmedKind(std::string_view kind)
{
    for (const char* k : {"unarmed", "hand", "claw", "finger", "cuff", "strike", "leg"})
        if (kind == k)
            return true;
    return false;
}

// Verbs are the protocol-side words, and only the returned label is meant for display.
std::string MenuTables::ChannelLabel(std::string_view verb)
{
    static const struct {
        const char* verb;
        const char* label;
    } kLabels[] = {
        {"chat", "闲聊频道"}, {"new", "新手频道"},   {"party", "门派频道"}, {"corps", "帮会频道"},
        {"wiz", "巫师频道"},  {"sys", "系统频道"},   {"rumor", "谣言频道"}, {"tell", "私聊"},
        {"say", "说"},        {"ad", "交易频道"},
    };
    for (const auto& l : kLabels)
        if (verb == l.verb)
            return l.label;
    return {};
}

}  // namespace kestrin
