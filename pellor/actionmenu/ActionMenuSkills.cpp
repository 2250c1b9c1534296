// The submenus built from the own skills and spells: casting, practice,
// enabling special skills and giving a skill up.
#include "pellor/actionmenu/ActionMenu.h"

#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/ServerWord.h"
#include "pellor/core/model/TextFormat.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pellor {

namespace {

// The order here is the row order of the enable list; a skill missing from this table gets no row
// there.
constexpr std::array<std::string_view, 22> kEnableBaseSkills = {
        "dagger", "lingfa", "leg",   "axe",   "unarmed",  "hammer", "sword", "blade",  "stick", "staff", "club",
        "throwing", "force", "parry", "dodge", "whip", "finger", "hand",  "cuff",   "claw",  "strike", "music"};
// Base skills for which BuildEnableChoices may offer a "/prepare" row.
constexpr std::array<std::string_view, 7> kCombinationBaseSkills = {"unarmed", "finger", "hand", "cuff",
                                                                     "claw",    "strike", "leg"};

} // namespace

// Returns 0 only when the target cannot be found. Having no spells, or none that yields a usable
// command, still counts as handled and returns 1.
int32_t ActionMenu::BuildSpellMenu()
{
    PlayerCharacter& player = w_.Player;
    const int64_t target = w_.TargetId;
    std::string name;
    // The own id is tested first, so an object that shares it cannot supply the name.
    if (target == player.Id) {
        name = player.Name;
    } else if (const GameObject* o = w_.Scene.FindById(target)) {
        name = o->Name;
    } else if (const GameObject* carried = player.FindById(target)) {
        name = carried->Name;
    } else {
        return 0;
    }
    std::vector<SpellRecord*> spells;
    player.CollectUsableSpells(spells, target, w_.InFight != 0);
    // Leaves before StartSubmenu, so the menu on screen is kept.
    if (spells.empty())
        return 1;
    StartSubmenu();
    MenuTitle = "对" + name + "施法";
    for (const SpellRecord* spell : spells) {
        const std::string command = player.FormatCastCommand(*spell);
        if (!command.empty() && ServerWord::IsSafe(command))
            AddItem(spell->SpellName, target, command, "");
    }
    // Every command may have been filtered out above; the top-level menu then replaces an empty
    // submenu.
    if (ItemTexts.empty())
        BuildForTarget();
    else
        Refresh();
    return 1;
}

void ActionMenu::BuildPracticeMenu(int64_t id)
{
    StartSubmenu();
    MenuTitle = "练习技能";
    for (const SkillRecord& s : w_.Player.Skills) {
        // A skill with a mapped one can be practised through it, and EndRule keeps this menu open
        // afterwards. If the mapped name fails the check, the row is left out altogether.
        if (s.HasMapped) {
            if (!ServerWord::IsSafe(s.MappedSkill))
                continue;
            AddItem(FormatText("□%-9s%6d级%6d点", s.SkillName.c_str(), s.Level, s.Points), id,
                    "/practice " + s.MappedSkill, "");
        } else {
            // Shown for its level and points only: the empty command leads back to the top-level
            // menu. The two leading blanks take the place of the □ mark to keep the columns in
            // line.
            AddItem(FormatText("  %-9s%6d级%6d点", s.SkillName.c_str(), s.Level, s.Points), id, "", "");
        }
    }
    Refresh();
}

void ActionMenu::BuildEnableList()
{
    StartSubmenu();
    MenuTitle = "准备技能";
    PlayerCharacter& player = w_.Player;
    for (std::string_view base : kEnableBaseSkills) {
        // Only skills the player has are listed, and of those only ones with an empty ValidEnable
        // that are not castable.
        const SkillRecord* s = player.FindSkillById(std::string(base));
        if (!s || !s->ValidEnable.empty() || s->Castable)
            continue;
        std::string mapped = "无";
        if (!s->MappedTo.empty()) {
            const SkillRecord* m = player.FindSkillById(s->MappedTo);
            // A mapping to a skill the player's list lacks shows an empty name, which differs from
            // 无 for no mapping at all.
            mapped = m ? m->SkillName : std::string();
        }
        // Both marks are three characters wide, so the padded name column starts at the same
        // place.
        const std::string mark = s->Known ? " *)" : "   ";
        AddItem(FormatText("%-17s=> %s", (mark + s->SkillName).c_str(), mapped.c_str()), player.Id,
                "_enable " + s->SkillId, "");
    }
    Refresh();
}

void ActionMenu::BuildEnableChoices(const std::string& b)
{
    StartSubmenu();
    PlayerCharacter& player = w_.Player;
    // A name that fails the check or is unknown leaves only the return row.
    const SkillRecord* base = ServerWord::IsSafe(b) ? player.FindSkillById(b) : nullptr;
    if (base) {
        MenuTitle = base->SkillName;
        const bool combination = std::find(kCombinationBaseSkills.begin(), kCombinationBaseSkills.end(), b) !=
                                 kCombinationBaseSkills.end();
        for (const SkillRecord& s : player.Skills) {
            // A special skill qualifies when the base skill's id occurs in its ValidEnable text.
            if (s.ValidEnable.find(b) == std::string::npos || !ServerWord::IsSafe(s.SkillId))
                continue;
            // The skill now mapped gets a row to undo it, and the others a row to enable them.
            // Only the mapped one can add a "/prepare" row: "none" when the base is Known, else
            // its own id if the base is in the combination table.
            if (base->MappedTo == s.SkillId) {
                AddItem("撤销" + s.SkillName, player.Id, "/enable " + b + " none", "");
                if (base->Known)
                    AddItem("撤销全部组合", player.Id, "/prepare none", "");
                else if (combination)
                    AddItem("组合" + s.SkillName, player.Id, "/prepare " + s.SkillId, "");
            } else {
                AddItem("准备" + s.SkillName, player.Id, "/enable " + b + " " + s.SkillId, "");
            }
        }
    }
    // The empty command makes RunItem build the top-level menu, not the enable list.
    AddItem("返回上级菜单", player.Id, "", "");
    Refresh();
}

// Works in two steps through the same key. An empty rest lists the skills, each row holding
// "_abandon " plus its id; choosing one comes back here with that id and asks for confirmation
// before "/abandon" can run.
void ActionMenu::BuildAbandonMenu(const std::string& rest, int64_t id)
{
    StartSubmenu();
    MenuTitle = "放弃技能";
    PlayerCharacter& player = w_.Player;
    if (rest.empty()) {
        for (const SkillRecord& s : player.Skills)
            if (ServerWord::IsSafe(s.SkillId))
                AddItem("放弃" + s.SkillName, id, "_abandon " + s.SkillId, "");
    } else {
        const SkillRecord* s = player.FindSkillById(rest);
        // An id the player's list lacks is shown as it stands.
        MenuTitle = "放弃" + (s ? s->SkillName : rest);
        if (ServerWord::IsSafe(rest))
            AddItem("确信放弃", id, "/abandon " + rest, "");
        AddItem("不想放弃", id, "", "");
    }
    Refresh();
}

}  // namespace pellor
