/*
 * Fills a row list with one of several complete views, built from the scene, the player and the
 * player's skills and spells. Refresh picks the view by tab number and, for tab 0, by the fight
 * flag; the List functions then write the rows. A row that stands for an object carries that
 * object's id as its key, and plain text rows carry zeros. Several views insert at fixed positions
 * below a heading, so they count on a list that was empty when they began. The scene name is read
 * once in Refresh and passed down.
 */
#include "pellor/core/dispatch/SideListViews.h"

#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/TextFormat.h"

#include <cinttypes>

namespace pellor {

namespace {

// Rows that belong to no object get the key pair 0, 0, unlike those written through InsertKeyed
// and AddKeyed.
void Add(ObjectListBox& list, const std::string& text)
{
    list.AddRow(text, 0, 0);
}

} // namespace

void SideListViews::InsertKeyed(ObjectListBox& list, int index, const std::string& text, int64_t id)
{
    // A row takes its key as two parts, so the 64-bit id is split here and in AddKeyed by the same
    // function; both must keep using it for the keys to agree.
    const RowPair key = ObjectListBox::SplitId(id);
    list.InsertRow(index, text, key.First, key.Second);
}

void SideListViews::AddKeyed(ObjectListBox& list, const std::string& text, int64_t id)
{
    const RowPair key = ObjectListBox::SplitId(id);
    list.AddRow(text, key.First, key.Second);
}

std::string SideListViews::CarriedHeader(const PlayerCharacter& player)
{
    // The conversion to double comes before the division, so fractions survive: a load of 1 with a
    // capacity of 3 shows 33.3%. Capacity must not be zero.
    const double percent = double(player.Load) * 100.0 / double(player.Capacity);
    return FormatText("%s携带：(%.1f%%)", player.Name.c_str(), percent);
}

void SideListViews::Refresh(ObjectListBox& list, int32_t tab, bool inFight, const ServerRecord& sceneRecord,
                            const ObjectContainer& scene, PlayerCharacter& player)
{
    // A caller that has already frozen the list keeps it frozen: the unfreeze and Rebuild at the
    // end are then left out, and both remain the caller's job.
    const bool wasFrozen = list.Frozen;
    if (!wasFrozen)
        list.SetFrozen(true);
    list.Clear();
    const std::string sceneName = sceneRecord.GetValue("N");
    switch (tab) {
    case 0:
        if (inFight)
            ListFight(list, sceneName, scene, player);
        else
            ListScene(list, sceneName, scene, player);
        break;
    case 1:
        ListCarriedItems(list, player);
        break;
    case 2:
        ListSheet(list, player);
        break;
    case 3:
        ListSkills(list, player);
        break;
    default:
        break;
    }
    // Only the call that froze the list thaws it, and it rebuilds after all rows are in place.
    if (!wasFrozen) {
        list.SetFrozen(false);
        list.Rebuild();
    }
}

void SideListViews::ListScene(ObjectListBox& list, const std::string& sceneName, const ObjectContainer& scene,
                              const PlayerCharacter& player)
{
    Add(list, FormatText("场景：%s (双击目标菜单)", sceneName.c_str()));
    Add(list, kSeparator);
    // Only objects held directly by the scene are listed; those with another holder are passed
    // over. Each goes in at index 2, just under the heading and the separator, so the order is
    // reversed: objects A, B, C appear as C, B, A.
    for (const GameObject& object : scene.Objects)
        if (object.HolderId == scene.Id)
            InsertKeyed(list, 2, object.GetDisplayName(true), object.Id);
    // The own character is appended after the objects. A display name of "()" has nothing between
    // or before its brackets, so no row is made for it.
    const std::string own = player.GetDisplayName(true);
    if (own != "()")
        AddKeyed(list, own, player.Id);
}

void SideListViews::ListFightScene(ObjectListBox& list, const std::string& sceneName)
{
    // The number and order of these rows form the frame in which ListFight places its fighters, so
    // a change here must be checked against ObjectListBox::TeamInsertPos.
    Add(list, FormatText("战斗场景：%s (双击逃跑)", sceneName.c_str()));
    Add(list, "");
    Add(list, kSeparator);
    Add(list, "战队 0      ：状态   AP   MP");
    Add(list, kSeparator);
    Add(list, "");
    Add(list, kSeparator);
    Add(list, "战队 1      ：状态   AP   MP");
    Add(list, kSeparator);
    Add(list, "");
    Add(list, kSeparator);
    Add(list, "其他：");
    Add(list, kSeparator);
}

void SideListViews::ListFight(ObjectListBox& list, const std::string& sceneName, const ObjectContainer& scene,
                              const PlayerCharacter& player)
{
    // The skeleton has to be there first, because the insert positions are asked of the list
    // itself.
    ListFightScene(list, sceneName);
    for (const GameObject& object : scene.Objects) {
        // The position is asked again for each fighter, since every inserted row shifts the ones
        // below it. A result of -1 means no place for that team, and the fighter is left out.
        const int at = list.TeamInsertPos(object.Team);
        if (at != -1)
            InsertKeyed(list, at, object.GetTeamLine(), object.Id);
    }
    const int at = list.TeamInsertPos(player.Team);
    if (at != -1)
        InsertKeyed(list, at, player.GetTeamLine(), player.Id);
}

void SideListViews::ListCarriedItems(ObjectListBox& list, const PlayerCharacter& player)
{
    // The heading is keyed with the player's own id, not with zeros like the separator. It and the
    // separator take rows 0 and 1, so index 2 puts each item on top of the earlier ones.
    AddKeyed(list, CarriedHeader(player), player.Id);
    Add(list, kSeparator);
    for (const GameObject& object : player.Objects)
        InsertKeyed(list, 2, object.GetDisplayName(false), object.Id);
}

void SideListViews::ListSheet(ObjectListBox& list, const PlayerCharacter& p)
{
    Add(list, FormatText("%s %s(%s)", p.Title.c_str(), p.Name.c_str(), p.IdText.c_str()));
    Add(list, "");
    Add(list, FormatText("年龄：%d        等级：%d", p.Age, p.Level));
    Add(list, "");
    Add(list, FormatText("性别：%s      职业：%s", p.Gender.c_str(), p.Profession.c_str()));
    Add(list, "");
    Add(list, FormatText("你的师父是：%s", p.Master.c_str()));
    // The 64-bit fields need PRId64; with %d the variable arguments would be read with the wrong
    // size. A field whose type changes needs its format changed too.
    Add(list, FormatText("负重：%" PRId64 " / %" PRId64, p.Load, p.Capacity));
    Add(list, "");
    Add(list, FormatText("HP: %" PRId64 " / %" PRId64 "(%" PRId64 ")", p.Hp, p.EffHp, p.MaxHp));
    Add(list, FormatText("MP: %" PRId64 " / %" PRId64 "(+%" PRId64 ")", p.Mp, p.MaxMp, p.Jiali));
    Add(list, "");
    Add(list, kSeparator);
    Add(list, FormatText("力量：%d 体质：%d 智慧：%d 敏捷：%d", p.Strength, p.Constitution, p.Wisdom, p.Agility));
    Add(list, "");
    Add(list, FormatText("攻击：%" PRId64 "(+%" PRId64 ") 防御：%" PRId64 "(+%" PRId64 ")", p.Attack, p.AttackBonus,
                         p.Defence, p.DefenceBonus));
    Add(list, kSeparator);
    Add(list, "");
    Add(list, FormatText("经验：%" PRId64 " / %" PRId64 "(%" PRId64 ")", p.Experience, p.NextExperience,
                         p.ExperienceExtra));
    Add(list, FormatText("声望：%" PRId64, p.Reputation));
    Add(list, "");
    Add(list, FormatText("到目前为止共计杀了%" PRId64 "个人(其中%" PRId64 "个玩家)", p.Kills, p.PlayerKills));
}

void SideListViews::ListSkills(ObjectListBox& list, PlayerCharacter& player)
{
    Add(list, "技能信息");
    Add(list, kSeparator);
    if (player.Skills.empty()) {
        Add(list, "你现在没有任何技能！");
    } else {
        for (const SkillRecord& skill : player.Skills) {
            // A skill whose formatted line is empty gets no row, so a player with skills can still
            // see an empty section.
            const std::string line = skill.FormatLine();
            if (!line.empty())
                Add(list, line);
        }
    }
    Add(list, "");
    Add(list, "法术信息");
    Add(list, kSeparator);
    bool listed = false;
    for (const SpellRecord& spell : player.Spells) {
        // A spell is shown only if the player has its skill and that skill is castable or has a
        // mapping. The listed flag records whether one passed, so the closing message also appears
        // when the player has spells but all were filtered out.
        const SkillRecord* skill = player.FindSkillById(spell.SkillId);
        if (!skill || !(skill->Castable || skill->HasMapped))
            continue;
        listed = true;
        // The cast command names the mapped skill where there is one, otherwise the skill itself:
        // skill "a" mapped to "b" gives "/cast b" followed by the spell's cast name.
        const std::string& castSkill = skill->MappedSkill.empty() ? skill->SkillId : skill->MappedSkill;
        Add(list, spell.SpellName);
        Add(list, "    " + spell.DescribeUse());
        Add(list, FormatText("    施法:/cast %s %s", castSkill.c_str(), spell.CastName.c_str()));
        // The MP cost is padded on the right to six characters, so the AP label starts in the same
        // column for costs of up to six digits.
        Add(list, FormatText("    MP值:%-6dAP值:%d", spell.MpCost, spell.ApCost));
        Add(list, "------------------");
    }
    if (!listed)
        Add(list, "你现在没有任何法术！");
}

}  // namespace pellor
