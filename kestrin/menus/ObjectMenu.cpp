/*
 * Builds the context menu for the selected object into the session's own menu. Build adds rows in
 * display order: first those that depend on the object's flags and owner, then the target table,
 * then the common table. Each row pairs a label with a command text that carries object ids. Boxes
 * and fight rooms beside the player return early with a short menu, so neither table applies to
 * them. Ownership stands for place: an object is in the room or carried depending on its owner.
 */
#include "kestrin/menus/ObjectMenu.h"

#include "kestrin/menus/MenuText.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Room.h"
#include "kestrin/session/model/WorldObject.h"

namespace kestrin {

namespace {

// One table row: the label takes the object's name and the command its id. The first three flags
// say what the row applies to, the next two when it is offered. sameRoom and grant add conditions,
// and self permits the row on the player.
struct TargetAction {
    const char* label;
    const char* command;
    int users, characters, items, outsideFight, inFight, sameRoom, grant, self;
};

constexpr TargetAction kTargetActions[] = {
    {"观察%s", "look %ld", 1, 1, 1, 1, 1, 1, 0, 1},
    {"和%s谈话", "ask %ld", 1, 1, 0, 1, 1, 1, 0, 0},
    {"拜%s为师", "apprentice %ld", 0, 1, 0, 1, 0, 1, 0, 0},
    {"给%s物品", "_give %ld", 1, 1, 0, 1, 1, 1, 0, 0},
    {"对%s使用", "_use %ld", 1, 1, 0, 1, 1, 1, 0, 0},
    {"跟随%s", "follow %ld", 1, 1, 0, 1, 0, 1, 0, 0},
    {"与%s切磋", "fight %ld", 1, 1, 0, 1, 0, 1, 0, 0},
    {"杀死%s", "kill %ld", 1, 1, 0, 1, 0, 1, 0, 0},
    {"踢出%s", "kick %ld", 1, 0, 0, 1, 1, 0, 1, 0},
    {"%s是谁", "whois %ld", 1, 0, 0, 1, 1, 0, 1, 1},
    {"%s在哪里", "where %ld", 1, 0, 0, 1, 1, 0, 1, 0},
    {"给%s完全恢复", "full %ld", 1, 1, 0, 1, 1, 0, 1, 1},
};

struct CommonAction {
    const char* label;
    const char* command;
    int outsideFight, inFight;
};

// These rows need no object, so they also appear when nothing is selected.
constexpr CommonAction kCommonActions[] = {
    {"逃跑", "halt", 0, 1},
    {"频道设置", "_settell", 1, 1},
    {"观察此地", "look", 1, 0},
};

// Returns long because the ids go through variadic formatting with %ld, where a 32-bit argument
// would not match.
long IdOf(const WorldObject* o)
{
    return o->GetInt("object");
}

// The fight state picks which of the two flags counts: 0, 1 is offered only in a fight, 1, 1 in
// both states.
bool Offered(int outsideFight, int inFight, bool fight)
{
    return (outsideFight && !fight) || (inFight && fight);
}

// The order of the tests matters, since later ones override earlier ones. For the "apprentice" row
// and another user of kind 4, characters first sets ok, then the zero in users clears it, so no
// row appears. The grant and self tests come last so that they can veto every kind of match.
void AddTargetRow(CommandMenu& menu, const TargetAction& row, WorldObject* s, Character* p, bool fight)
{
    bool ok = false;
    const bool user = s->GetInt("is_user") != 0;
    if (row.characters && s->IsKind(4))
        ok = true;
    if (row.users && user)
        ok = true;
    if (!row.users && user && s != p)
        ok = false;
    if (row.items && s->IsKind(3))
        ok = true;
    const bool place = Offered(row.outsideFight, row.inFight, fight);
    if (row.grant && p->GetInt("grant") < 50)
        ok = false;
    // Without the self flag a row is withheld from the player and also from the object whose id is
    // in the player's "sprite".
    if (!row.self && (s == p || IdOf(s) == p->GetInt("sprite")))
        ok = false;
    // Equal owners mean the same place, so an object carried by the player gets no row that
    // requires the same room.
    if (row.sameRoom && s->Owner() != p->Owner())
        return;
    if (ok && place)
        menu.Add(MenuText::Format(row.label, s->DisplayName().c_str()), MenuText::Format(row.command, IdOf(s)), 0);
}

// A stack of 3 shows its count in front of the name; an amount of 1 or less shows the name alone.
std::string AmountName(const WorldObject* o)
{
    const int32_t amount = o->GetInt("amount");
    if (amount > 1)
        return MenuText::Format("数量%ld的%s", static_cast<long>(amount), o->DisplayName().c_str());
    return o->DisplayName();
}

// Here s is the carried item and t the current target, if there is one. The texts fit the forms
// LocalCommands parses: "drop 12 to 30" names a container, while "drop 12" gives place 0.
void AddCarriedItemRows(CommandMenu& menu, GameSession& session, WorldObject* s, Character* p)
{
    const std::string name = s->DisplayName();
    if (WorldObject* t = session.GetTargetObject()) {
        const std::string tName = t->DisplayName();
        // An empty "is_locked" string means the box is open; a locked one gets no row for putting
        // things in.
        if (t->GetInt("is_box") != 0 && t->GetString("is_locked").empty())
            menu.Add(MenuText::Format("把%s放入%s", name.c_str(), tName.c_str()),
                     MenuText::Format("drop %ld to %ld", IdOf(s), IdOf(t)), 0);
        // Giving and using on a target are left out when the target is the player; the plain "use"
        // row further down covers the player's own use.
        if (t != p) {
            if (t->IsKind(4))
                menu.Add(MenuText::Format("把%s给%s", name.c_str(), tName.c_str()),
                         MenuText::Format("give %ld to %ld", IdOf(s), IdOf(t)), 0);
            if (s->GetInt("can_use") != 0)
                menu.Add(MenuText::Format("对%s使用%s", tName.c_str(), name.c_str()),
                         MenuText::Format("use %ld to %ld", IdOf(s), IdOf(t)), 0);
        }
    }
    menu.Add(MenuText::Format("丢弃%s", name.c_str()), MenuText::Format("drop %ld", IdOf(s)), 0);
    menu.Add(MenuText::Format("观察%s", name.c_str()), MenuText::Format("look %ld", IdOf(s)), 0);
    // The wield and unwield rows exclude each other. An equipped item can be taken off even if
    // "can_equip" is 0.
    if (s->GetInt("equipped") == 0 && s->GetInt("can_equip") != 0)
        menu.Add(MenuText::Format("装备%s", name.c_str()), MenuText::Format("wield %ld", IdOf(s)), 0);
    if (s->GetInt("equipped") != 0)
        menu.Add(MenuText::Format("卸下%s", name.c_str()), MenuText::Format("unwield %ld", IdOf(s)), 0);
    if (s->GetInt("can_use") != 0)
        menu.Add(MenuText::Format("使用%s", name.c_str()), MenuText::Format("use %ld", IdOf(s)), 0);
    if (s->GetInt("is_book") != 0)
        menu.Add(MenuText::Format("研读%s", name.c_str()), MenuText::Format("study %ld", IdOf(s)), 0);
}

void AddOwnRows(CommandMenu& menu, GameSession& session, Character* p)
{
    menu.Add("练习技能", "skill", 0);
    menu.Add("准备技能", "_enable", 0);
    menu.Add("睡觉", "sleep", 0);
    // The row toggles with the player's state, and "halt" serves to stop either activity.
    if (p->GetInt("exercise") != 0)
        menu.Add("终止打坐", "halt", 0);
    else
        menu.Add("打坐", "exercise", 0);
    if (session.attributeSet == 1) {
        if (p->GetInt("meditate") != 0)
            menu.Add("终止冥思", "halt", 0);
        else
            menu.Add("冥思", "meditate", 0);
    }
    menu.Add("设置环境参数", "_set", 0);
    // Following one's own id is the command that ends following.
    menu.Add("取消跟随", MenuText::Format("follow %ld", IdOf(p)), 0);
    // Reaching the threshold is enough: 1000 of 1000 offers the row. Attribute set 1 does not get
    // it.
    if (session.attributeSet != 1 && p->GetInt("exp") >= p->GetInt("next_exp"))
        menu.Add("角色升级", "upgrade", 0);
    menu.Add("放弃技能", "_abandon", 0);
}

}  // namespace

int ObjectMenu::Build(GameSession& session)
{
    Character* p = session.Player();
    // Without a player nothing is built and the previous menu stays as it was.
    if (!p)
        return 0;
    CommandMenu& menu = session.Menu();
    WorldObject* s = session.GetSelectedObject();
    const bool fight = session.CurrentRoom().GetInt("is_fightroom") != 0;
    // The menu object is reused and rows are appended, so it must be emptied first or old rows
    // would remain.
    menu.Clear();
    menu.SetTag(1);
    menu.SetTitle(s ? s->DisplayName() : std::string("系统"));
    if (s) {
        const std::string name = s->DisplayName();
        const bool besideMe = s->Owner() == p->Owner();
        if (s->Owner() == &session.CurrentRoom() || s->Owner() == p)
            menu.Add(MenuText::Format("对%s施法", name.c_str()), "_cast", 0);
        if (s->GetInt("is_box") != 0 && besideMe) {
            // A locked box offers only opening, after the casting row if that was added; its
            // contents stay unlisted.
            if (!s->GetString("is_locked").empty()) {
                menu.Add("打开", MenuText::Format("open %ld", IdOf(s)), 0);
                return 1;
            }
            menu.Add(MenuText::Format("丢到%s", name.c_str()), MenuText::Format("_drop %ld", IdOf(s)), 0);
            // Each content row names both ids, so the box must remain the source: "get 12 from 30"
            // takes item 12 out of box 30.
            for (const WorldObject* o : s->Contents())
                menu.Add(AmountName(o), MenuText::Format("get %ld from %ld", IdOf(o), IdOf(s)), 0);
            return 1;
        }
        if (s->GetInt("is_fightroom") != 0 && besideMe) {
            menu.Add(s->GetString("team_a"), MenuText::Format("join %ld 0", IdOf(s)), 1);
            menu.Add(s->GetString("team_b"), MenuText::Format("join %ld 1", IdOf(s)), 1);
            menu.Add("观战", MenuText::Format("guard %ld", IdOf(s)), 1);
            return 1;
        }
        // A carried item has the player as owner, not the player's room, so it normally gets the
        // rows below instead of the pick-up row.
        if (besideMe && s->GetInt("can_get") != 0)
            menu.Add(MenuText::Format("拾起%s", name.c_str()), MenuText::Format("get %ld", IdOf(s)), 0);
        if (s->Owner() == p)
            AddCarriedItemRows(menu, session, s, p);
        if (s == p)
            AddOwnRows(menu, session, p);
        if (s->GetInt("is_vendor") != 0)
            menu.Add(MenuText::Format("与%s交易", name.c_str()), MenuText::Format("trade %ld", IdOf(s)), 1);
        if (s->GetInt("master") != 0)
            menu.Add(MenuText::Format("向%s请教", name.c_str()), MenuText::Format("skill %ld", IdOf(s)), 0);
        if (s->GetInt("is_banker") != 0) {
            menu.Add("查看帐户", MenuText::Format("balance %ld", IdOf(s)), 0);
            menu.Add("存款", MenuText::Format("deposit %ld", IdOf(s)), 0);
            menu.Add("取款", MenuText::Format("withdraw %ld", IdOf(s)), 0);
            menu.Add("贷款", MenuText::Format("loan %ld", IdOf(s)), 0);
        }
        for (const TargetAction& row : kTargetActions)
            AddTargetRow(menu, row, s, p, fight);
        // The friend is named by the string "id", not by the numeric object id used in the other
        // rows.
        if (s->GetInt("is_friend") != 0)
            menu.Add("从好友名单中删除", "remfriend 0 " + s->GetString("id"), 0);
    }
    for (const CommonAction& row : kCommonActions)
        if (Offered(row.outsideFight, row.inFight, fight))
            menu.Add(row.label, row.command, 0);
    return 1;
}

}  // namespace kestrin
