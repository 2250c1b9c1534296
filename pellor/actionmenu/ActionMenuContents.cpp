// The top-level actions for the console's current target.
#include "pellor/actionmenu/ActionMenu.h"

#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/TextFormat.h"

namespace pellor {

// Rebuilds the top-level menu from scratch. The order of the tests matters: no target, then the
// player, then carried things, then the scene. An id found in none of them leaves the list empty
// and the title as it was.
void ActionMenu::BuildForTarget()
{
    OnUi([&] {
        SubmenuOpen_ = false;
        SellMenuOpen_ = false;
        ClearItems();
        // TargetId refers to the console's own value; the copy makes all the tests below use the
        // same id.
        const int64_t target = w_.TargetId;
        if (target == 0) {
            BuildNoTarget();
        } else if (target == w_.Player.Id) {
            BuildSelf();
        } else if (const GameObject* carried = w_.Player.FindById(target)) {
            BuildCarried(*carried);
        } else if (const GameObject* here = w_.Scene.FindById(target)) {
            BuildSceneObject(*here);
        }
        // Comes last because the window's height depends on the number of items.
        Refresh();
    });
}

// The builders here pass an empty sort key with every item, so no keys are kept and SortItems
// would leave this order alone.
void ActionMenu::BuildNoTarget()
{
    MenuTitle = w_.SceneRecord.GetValue("N");
    AddItem("频道设置", 0, "_000", "");
    AddItem("观察此地", 0, "/look", "");
    if (w_.InFight != 0)
        AddItem("逃跑", 0, "/flee", "");
}

void ActionMenu::BuildSelf()
{
    const PlayerCharacter& p = w_.Player;
    const std::string& name = p.Name;
    MenuTitle = name;
    AddItem("对" + name + "施法", p.Id, "_cast", "");
    AddItem("练习技能", p.Id, "_practice", "");
    AddItem("准备技能", p.Id, "_enable", "");
    AddItem("睡觉", p.Id, "/sleep", "");
    // Only one of the two is offered, to stop or to start, depending on the current state.
    if (p.Exercising)
        AddItem("终止打坐", p.Id, "/halt", "");
    else
        AddItem("打坐", p.Id, "/exercise", "");
    AddItem("设置环境参数", p.Id, "_set", "");
    AddItem("取消跟随", p.Id, "/follow", "");
    // Experience equal to the threshold is not enough for the upgrade item to appear.
    if (p.Experience > p.NextExperience)
        AddItem("角色升级", p.Id, "/upgrade", "");
    AddItem("放弃技能", p.Id, "_abandon ", "");
    AddItem("观察" + name, p.Id, "/look", "");
}

void ActionMenu::BuildCarried(const GameObject& o)
{
    const std::string& name = o.Name;
    MenuTitle = name;
    AddItem("对" + name + "施法", o.Id, "_cast", "");
    // A single thing is dropped with a plain command. A stack uses a template with $1 and $2 still
    // open, to be filled when the item is run.
    AddItem("丢弃" + name, o.Id, o.Amount <= 1 ? "/drop" : "$1drop $1 12 12 to 0 $2", "");
    AddItem("观察" + name, o.Id, "/look", "");
    if (o.IsBook)
        AddItem("研读" + name, o.Id, "/study", "");
    // The label and the command test the same slot, so they cannot disagree: a non-zero slot means
    // the thing is in use and can be taken off.
    if (o.CanEquip)
        AddItem((o.EquipSlot != 0 ? "卸下" : "装备") + name, o.Id, o.EquipSlot != 0 ? "/unwield" : "/wield", "");
    if (o.CanUse)
        AddItem("使用" + name, o.Id, "/use", "");
}

void ActionMenu::BuildSceneObject(const GameObject& o)
{
    const std::string& name = o.Name;
    const int64_t id = o.Id;
    MenuTitle = name;
    AddItem("对" + name + "施法", id, "_cast", "");
    // Objects with this value set are handled completely in this block, which returns before the
    // actions for characters below.
    if (o.ValueI != 0) {
        // An empty lock text means the box is open and its contents can be listed. Otherwise only
        // opening it or using something on it is offered.
        if (o.IsBox && o.LockText.empty()) {
            AddItem("丢到" + name, id, "_drop", "");
            // Contents are not stored in the box: they are scene objects whose holder is the box's
            // id.
            for (const GameObject& inside : w_.Scene.Objects) {
                if (inside.HolderId != id)
                    continue;
                // A stack gets the form that leaves $2 open. For a single thing 7 in box 3 the
                // command becomes "$0get 7 from 3".
                const char* form = inside.Amount >= 2 ? "$1get %lld from %lld $2" : "$0get %lld from %lld";
                // The item carries the id of the thing inside, not of the box. The casts match
                // %lld, since int64_t may be plain long.
                AddItem(inside.GetDisplayName(false), inside.Id,
                        FormatText(form, static_cast<long long>(inside.Id), static_cast<long long>(id)), "");
            }
        } else if (o.IsBox) {
            AddItem("打开", id, "/open", "");
            AddItem("对" + name + "使用", id, "_use", "");
        } else if (o.IsFight) {
            // The two sides are labelled from the object's own values, and the number in each
            // command selects the side to join.
            AddItem(o.GetValue("TA"), id, "/join 0", "");
            AddItem(o.GetValue("TB"), id, "/join 1", "");
            AddItem("观战", id, "/guard", "");
        } else {
            if (o.CanGet)
                AddItem("拾起" + name, id, "/get", "");
            AddItem("观察" + name, id, "/look", "");
        }
        return;
    }
    // Trading, banking and apprenticeship need this to be true, while asking a master for lessons
    // depends on IsMaster alone.
    const bool npc = o.ValueU == 0;
    // A character can be picked up only while its Disable text is not empty.
    if (!o.Disable.empty())
        AddItem("拾起" + name, id, "/get", "");
    if (npc && o.IsVendor) {
        AddItem("向" + name + "买东西", id, "/list 0", "");
        AddItem("向" + name + "出售", id, "_sell", "");
    }
    if (npc && o.IsBanker) {
        AddItem("查看帐户", id, "/balance", "");
        AddItem("存款", id, "$1deposit $1 $2", "");
        AddItem("取款", id, "$1withdraw $1 $2", "");
        AddItem("贷款", id, "$1loan $1 $2", "");
    }
    if (o.IsMaster)
        AddItem("向" + name + "请教", id, "/skill", "");
    AddItem("观察" + name, id, "/look", "");
    AddItem("和" + name + "谈话", id, "/ask", "");
    if (npc)
        AddItem("拜" + name + "为师", id, "/apprentice", "");
    AddItem("给" + name + "物品", id, "_give", "");
    AddItem("对" + name + "使用", id, "_use", "");
    AddItem("跟随" + name, id, "/follow", "");
    AddItem("与" + name + "切磋", id, "/fight", "");
    AddItem("杀死" + name, id, "/kill", "");
}

}  // namespace pellor
