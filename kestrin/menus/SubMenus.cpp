/*
 * Fills the session's command menu with labels and the commands they stand for, then has the host
 * show it. BuildSubMenu takes a command that starts with an underscore and picks the content by
 * its first word; the other Build methods make the skill, channel and tip menus directly. Each of
 * them clears the menu before adding to it and calls ShowMenu last; the Add helpers do neither and
 * rely on their caller for both. Some entries carry underscore commands themselves, in the form
 * BuildSubMenu takes, so one menu can lead on to the next.
 */
#include "kestrin/menus/SubMenus.h"

#include "kestrin/menus/MenuHost.h"
#include "kestrin/menus/MenuTables.h"
#include "kestrin/menus/MenuText.h"
#include "kestrin/session/game/CommandText.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Room.h"
#include "kestrin/session/model/Skill.h"
#include "kestrin/session/model/SkillSpell.h"
#include "kestrin/session/model/ValueArray.h"
#include "platform/text/TextCodec.h"

#include <cstring>
#include <string>

namespace kestrin {
using namespace ::platform;

namespace {

constexpr std::size_t kWordBuffer = 512;

long IdOf(const WorldObject* o)
{
    return o->GetInt("object");
}

// Walks the whole map, because it is keyed by kind and the skill is the value. The result marks
// rows in the skill menu and helps decide which spells AddCast offers.
bool IsMappedSkill(const Character* c, const std::string& skill)
{
    for (const auto& [kind, mapped] : c->SkillMapTree().Strings())
        if (mapped == skill)
            return true;
    return false;
}

}  // namespace

// Returns 0 for a null command or one without the leading underscore, and then leaves the menu
// untouched. Otherwise it returns 1, also for an unknown word or without a player; the menu is
// then shown empty.
int SubMenus::BuildSubMenu(const char* command)
{
    if (!command || command[0] != '_')
        return 0;
    char word[kWordBuffer];
    char rest[kWordBuffer];
    TextCodec::CopyField(word, sizeof word, command);
    // Leaves the first word in word and puts what follows in rest: _abandon2 with a skill key
    // behind it gives the branch in word and the key in rest. Both buffers have the same size, so
    // the remainder of the copied command fits.
    SplitFirstWord(word, rest, sizeof rest);
    CommandMenu& menu = session_.Menu();
    menu.Clear();
    Character* p = session_.Player();
    const std::string w = word;
    if (p) {
        // _enable3 builds the same list as _enable; it is the command of the back entry in
        // AddEnableSkills.
        if (w == "_enable" || w == "_enable3") {
            AddEnableKinds(p);
        } else if (w == "_enable2") {
            AddEnableSkills(p, rest);
        } else if (w == "_abandon") {
            for (const auto& [skill, level] : p->SkillLevelsTree().Integers())
                menu.Add(MenuText::Format("放弃%s", session_.GetSkill(skill.c_str(), false)->GetString("name").c_str()),
                         "_abandon2 " + skill, 1);
        } else if (w == "_abandon2") {
            // Second step of giving up a skill. The _abandon list and the skill tip both lead
            // here, so neither of them offers the abandon command directly.
            const std::string name = session_.GetSkill(rest, false)->GetString("name");
            menu.SetTitle(MenuText::Format("放弃%s", name.c_str()));
            menu.Add("确信放弃", std::string("abandon 0 ") + rest, 1);
            menu.Add("不想放弃", "", 1);
        } else if (w == "_cast") {
            AddCast(p);
        } else if (w == "_set") {
            AddSettings();
        } else if (w == "_settell") {
            AddChannelSettings(p);
        } else if (w == "_give") {
            AddCarried(p, "give", rest);
        } else if (w == "_drop") {
            AddCarried(p, "drop", rest);
        } else if (w == "_use") {
            AddCarried(p, "use", rest);
        }
    }
    host_.ShowMenu(1);
    return 1;
}

// Kinds in which the player has no level are left out. (*) marks a kind with something prepared;
// the three blanks in its place keep the names aligned.
void SubMenus::AddEnableKinds(Character* p)
{
    for (const char* kind : MenuTables::kSkillKinds) {
        if (p->GetSkillLevel(kind) == 0)
            continue;
        const std::string mapped = p->GetSkillMap(kind);
        const std::string mappedName = mapped.empty() ? std::string("无") : session_.GetSkill(mapped.c_str(), false)->GetString("name");
        const char* marker = p->GetPrepared(kind).empty() ? "   " : "(*)";
        session_.Menu().Add(MenuText::Format("%s%-14s=> %s", marker, session_.GetSkill(kind, false)->GetString("name").c_str(),
                                             mappedName.c_str()),
                            std::string("_enable2 ") + kind, 0);
    }
}

// Lists the player's skills that can serve as kind. The one mapped to it now gets an entry to
// withdraw it, the others an entry to enable them.
void SubMenus::AddEnableSkills(Character* p, const char* kind)
{
    CommandMenu& menu = session_.Menu();
    const std::string enabled = p->GetSkillMap(kind);
    for (const auto& [skill, level] : p->SkillLevelsTree().Integers()) {
        Skill* s = session_.GetSkill(skill.c_str(), false);
        if (!s->CanEnableAs(kind))
            continue;
        const std::string name = s->GetString("name");
        if (skill == enabled) {
            menu.Add(MenuText::Format("撤消%s", name.c_str()), MenuText::Format("enable 0 %s none", kind), 0);
            // Only the skill already enabled for an unarmed kind can be combined. If it is the
            // prepared one the entry withdraws the combination, otherwise it sets it, so the two
            // do not appear together.
            if (MenuTables::IsUnarmedKind(kind)) {
                if (p->GetPrepared(kind) == skill)
                    menu.Add("撤消空手技组合", "prepare 0 none", 0);
                else
                    menu.Add(MenuText::Format("组合%s", name.c_str()), "prepare 0 " + skill, 0);
            }
        } else {
            menu.Add(MenuText::Format("准备%s", name.c_str()), MenuText::Format("enable 0 %s %s", kind, skill.c_str()), 0);
        }
    }
    // Added outside the loop, so there is a way back even when no skill fits the kind.
    menu.Add("返回上级菜单", "_enable3", 1);
}

void SubMenus::AddCast(Character* p)
{
    WorldObject* selected = session_.GetSelectedObject();
    // Without a selection the cast command gets target 0. This happens only for spells whose
    // value6 is neither 1 nor 2, as both of these need a selected object.
    const long target = selected ? IdOf(selected) : 0;
    const bool fight = session_.CurrentRoom().GetInt("is_fightroom") != 0;
    for (const auto& [skill, level] : p->SkillLevelsTree().Integers()) {
        Skill* s = session_.GetSkill(skill.c_str(), false);
        if (!IsMappedSkill(p, skill) && s->GetInt("special") == 0)
            continue;
        for (const auto& [key, spell] : s->Spells()) {
            if (!spell)
                continue;  // a key without its record gives no row
            // value5 is a bit mask: 1 allows use outside a fight, 2 in one. A value of 3 passes in
            // both cases; a value of 1 in a fight room gives 1 & 2 = 0 and the spell is left out.
            if (!(spell->value5 & (fight ? 2 : 1)))
                continue;
            // A spell for the player alone needs the player to be selected; with no selection it
            // is left out too.
            if (spell->value6 == 1 && selected != p)
                continue;
            if (spell->value6 == 2 && (!selected || selected == p))
                continue;
            // The command names the kind found by BestSkillKind, not the skill, and then the spell
            // key.
            session_.Menu().Add(MenuText::Format("%s之%s", s->GetString("name").c_str(), spell->name.c_str()),
                                MenuText::Format("cast %ld %s %s", target, session_.BestSkillKind(p, skill.c_str()).c_str(), key.c_str()),
                                0);
        }
    }
}

void SubMenus::AddSettings()
{
    CommandMenu& menu = session_.Menu();
    // In BuildSpellTip the same value of attributeSet leaves out the MP and AP figures.
    const bool extended = session_.attributeSet == 1;
    menu.Add("设置逃跑系数", "$1set 0 wimpy $2", 0);
    menu.Add("设置打坐参数", "$1set 0 exercise $2", 0);
    if (extended) {
        menu.Add("设置冥思参数", "$1set 0 meditate $2", 0);
        menu.Add("设置加法力参数", "$1enchant 0 $2", 0);
    }
    menu.Add("设置加力参数", "$1enforce 0 $2", 0);
    menu.Add("设置江湖绰号", "$2nickname 0 $2", 0);
}

// With another user selected the entries act on that user and the method ends there. Selecting
// oneself, something that is not a user, or nothing gives the player's own settings.
void SubMenus::AddChannelSettings(Character* p)
{
    CommandMenu& menu = session_.Menu();
    const std::string verb = session_.CurrentChannelVerb();
    WorldObject* s = session_.GetSelectedObject();
    if (s && s != p && s->GetInt("is_user") != 0) {
        const std::string name = s->DisplayName();
        const long id = IdOf(s);
        menu.Add(MenuText::Format("拒绝%s的私聊", name.c_str()), MenuText::Format("refusetell %ld", id), 0);
        menu.Add(MenuText::Format("接受%s的私聊", name.c_str()), MenuText::Format("wantlisten %ld", id), 0);
        menu.Add(MenuText::Format("关闭%s的%s频道", name.c_str(), verb.c_str()), MenuText::Format("vote %ld close %s", id, verb.c_str()), 0);
        menu.Add(MenuText::Format("打开%s的%s频道", name.c_str(), verb.c_str()), MenuText::Format("vote %ld open %s", id, verb.c_str()), 0);
        return;
    }
    menu.Add("拒绝私聊", "refusetell", 0);
    menu.Add("接受私聊", "wantlisten", 0);
    menu.Add(MenuText::Format("拒绝收听%s频道", verb.c_str()), "tune 0 " + verb, 0);
}

// verb goes into the command and also sets the filter: use lists only objects with can_use set,
// other verbs list everything carried. receiver is the rest of the submenu command and is passed
// on as it is.
void SubMenus::AddCarried(Character* p, const char* verb, const char* receiver)
{
    CommandMenu& menu = session_.Menu();
    // Compares the characters; == on two const char* would compare addresses.
    const bool use = std::strcmp(verb, "use") == 0;
    bool any = false;
    for (const WorldObject* o : p->Contents()) {
        if (use && o->GetInt("can_use") == 0)
            continue;
        const int32_t amount = o->GetInt("amount");
        std::string label = amount > 1 ? MenuText::Format("数量%ld的%s", static_cast<long>(amount), o->DisplayName().c_str())
                                       : o->DisplayName();
        menu.Add(label, MenuText::Format("%s %ld to %s", verb, IdOf(o), receiver), 1);
        any = true;
    }
    // any stays false with nothing carried and, for use, also when no carried object can be used.
    // The menu then holds a note in place of entries.
    if (!any) {
        if (use)
            menu.AddExtra("使用", "你没有可以对人使用的东东。");
        else
            menu.AddExtra("送人", "你没有可以送人的东东。");
    }
}

// The levels are those of character, but the points are the player's own even when character is
// someone else. Without a character or a player the old menu stays and nothing is shown.
void SubMenus::BuildSkillMenu(Character* character)
{
    Character* p = session_.Player();
    if (!character || !p)
        return;
    CommandMenu& menu = session_.Menu();
    menu.Clear();
    bool missing = false;
    for (const auto& [skill, level] : character->SkillLevelsTree().Integers()) {
        Skill* sk = session_.GetSkill(skill.c_str(), true);
        if (sk->GetInt("download") == 0)
            missing = true;
        const bool marked = IsMappedSkill(character, skill);
        int32_t points = p->GetLearned(skill);
        if (points == 0)
            points = 1;
        const std::string label = MenuText::Format("%s%-12s%3ld级%6ld点", marked ? "□" : "  ", sk->GetString("name").c_str(),
                                                   static_cast<long>(level), static_cast<long>(points));
        // Stays empty for the player's own skills that are not mapped, so such a row only informs.
        // Skills of another character give a learn command whether marked or not.
        std::string command;
        if (character == p) {
            if (marked)
                command = "practice 0 " + session_.BestSkillKind(p, skill.c_str());
        } else {
            command = MenuText::Format("learn %ld %s", IdOf(character), skill.c_str());
        }
        menu.Add(label, command, 0);
    }
    // One call after the loop, however many skills had download 0.
    if (missing)
        session_.FlushBatch();
    host_.ShowMenu(1);
}

void SubMenus::BuildChannelMenu()
{
    CommandMenu& menu = session_.Menu();
    menu.Clear();
    menu.SetTag(1);
    // The command holds the position in ChannelVerbs, not the verb: the third channel gives
    // tunechannel_ 2. It fits only as long as that list keeps its order.
    long i = 0;
    for (const std::string& verb : session_.ChannelVerbs())
        menu.Add(MenuTables::ChannelLabel(verb), MenuText::Format("tunechannel_ %ld", i++), 1);
    menu.SetTitle("频道选择");
    host_.ShowMenu(0);
}

// Level and points are the player's, whatever is selected; the selection matters only for the
// learn entry. Without a player or a name the old menu stays.
void SubMenus::BuildSkillTip(const char* skillName)
{
    Character* p = session_.Player();
    if (!p || !skillName)
        return;
    Skill* sk = session_.GetSkill(skillName, false);
    int32_t points = p->GetLearned(skillName);
    if (points == 0)
        points = 1;
    const std::string kind = session_.BestSkillKind(p, skillName);
    const int32_t level = p->GetSkillLevel(skillName);
    const int32_t base = p->GetSkillLevel(kind);
    const std::string name = sk->GetString("name");
    CommandMenu& menu = session_.Menu();
    menu.Clear();
    menu.SetTag(1);
    std::string text = MenuText::Format("%s(%s) \n\n当前等级：%d级\n升级所需经验：%ld点", name.c_str(), skillName,
                                        static_cast<int>(level), static_cast<long>(points));
    // A skill whose best kind is its own key counts as basic. It gets neither the effective level
    // nor the practice entry, as both relate a skill to a different one beneath it.
    const bool basic = kind == skillName;
    // The effective level adds half the basic level, rounded down: level 60 with base 45 gives 60
    // + 22 = 82.
    if (!basic)
        text += MenuText::Format("\n基本技能：%s(%s) \n有效等级：%ld级", session_.GetSkill(kind.c_str(), false)->GetString("name").c_str(),
                                 kind.c_str(), static_cast<long>(level + base / 2));
    menu.AddExtra(name, text);
    menu.SetTitle(name);
    if (!basic)
        menu.Add(MenuText::Format("练习%s", name.c_str()), "practice 0 " + kind, 0);
    WorldObject* s = session_.GetSelectedObject();
    // Only another character directly in the current room is offered as a teacher; one whose owner
    // is something else is passed over.
    if (s && s->IsKind(4) && s->Owner() == &session_.CurrentRoom() && s != p)
        menu.Add(MenuText::Format("向%s请教%s", s->DisplayName().c_str(), name.c_str()),
                 MenuText::Format("learn %ld %s", IdOf(s), skillName), 0);
    menu.Add(MenuText::Format("放弃%s", name.c_str()), std::string("_abandon2 ") + skillName, 0);
    host_.ShowMenu(1);
}

// Needs no player, unlike the skill tip, since it shows only the spell's own record.
void SubMenus::BuildSpellTip(const char* text)
{
    char skill[256];
    char key[41];
    TextCodec::CopyField(skill, 255, text ? text : "");
    // text holds the skill key, a space and the spell key. The split leaves the first in skill and
    // puts the second in key, which has room for 40 characters and the terminator.
    SplitFirstWord(skill, key, sizeof key);
    Skill* sk = session_.GetSkill(skill, false);
    CommandMenu& menu = session_.Menu();
    menu.Clear();
    menu.SetTag(1);
    const SkillSpell* spell = sk->FindSpell(key);
    if (!spell) {
        // A key the skill does not hold shows nothing.
        host_.ShowMenu(1);
        return;
    }
    // Words for the codes that AddCast tests. A value5 other than 1 or 2 reads 随时, which covers 3,
    // the mask for both cases.
    const char* when = spell->value5 == 1 ? "非战斗中" : spell->value5 == 2 ? "战斗中" : "随时";
    const char* target = spell->value6 == 1 ? "对自己使用" : spell->value6 == 2 ? "对别人使用" : "使用";
    const std::string skName = sk->GetString("name");
    std::string body;
    // The MP and AP lines come from value3 and value4 and appear only when attributeSet is not 1.
    if (session_.attributeSet == 1)
        body = MenuText::Format("%s(%s)\n\n属于：%s\n%s%s", spell->name.c_str(), key, skName.c_str(), when, target);
    else
        body = MenuText::Format("%s(%s)\n\n属于：%s\nMP值：%ld\nAP值：%ld\n\n%s%s", spell->name.c_str(), key, skName.c_str(),
                                static_cast<long>(spell->value3), static_cast<long>(spell->value4), when, target);
    menu.AddExtra(spell->name, body);
    host_.ShowMenu(1);
}

}  // namespace kestrin
