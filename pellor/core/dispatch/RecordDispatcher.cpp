/*
 * Applies server records to the client's state and window. HandleRecord parses the text and
 * Dispatch picks a handler by kind; handlers change the player, scene and variables in S, keep the
 * list rows in step, and go through Host to print, send, select a target or reach the action menu.
 * SideTab tells what SideList holds: 0 the scene, 1 carried things, 3 skills. During a fight
 * ExitList shows carried things instead of exits. Shop goods and ShopState are shared with a
 * buying worker, so handlers publish them under ShopGoodsLock.
 */
#include "pellor/core/dispatch/RecordDispatcher.h"

#include "pellor/core/dispatch/ActionMenuHooks.h"
#include "pellor/core/dispatch/DispatchHost.h"
#include "pellor/core/model/ExitRecord.h"
#include "pellor/core/model/FightRecord.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/ServerRecord.h"
#include "pellor/core/model/ServerWord.h"
#include "pellor/core/dispatch/SideListViews.h"
#include "pellor/core/model/SpellRecord.h"
#include "pellor/core/model/StatusRecord.h"
#include "pellor/core/model/TalkItemRecord.h"
#include "pellor/core/model/TextFormat.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <exception>
#include <limits>

namespace pellor {

// Held while goods are added and the shop state is published, so that the buying worker sees the
// two in step.
std::mutex ShopGoodsLock;

namespace {

// Rows are looked up by a pair of values, so ids are split the same way before each search or
// insert.
RowPair Key(int64_t id)
{
    return ObjectListBox::SplitId(id);
}

} // namespace

RecordDispatcher::RecordDispatcher(State state, DispatchHost& host) : S(state), Host(host) {}

// Null text is treated as an empty record. The result is 1 even when handling failed, so it does
// not tell success from failure.
int RecordDispatcher::HandleRecord(const char* text)
{
    try {
        ServerRecord record;
        record.SetText(text ? text : "");
        record.ParseKind();
        Dispatch(record);
    } catch (...) {
        // One bad record must not take the session down; its text is kept
        // for the log.
        Host.Print("解析封包出现严重错误。请查看记录文件。\n", false);
        Host.LogFailedRecord(text ? text : "");
    }
    return 1;
}

void RecordDispatcher::Dispatch(const ServerRecord& r)
{
    // Kinds without a case are ignored silently.
    switch (r.Kind) {
    case 10: SceneEntered(r); break;
    case 11: ContainerStatus(r); break;
    case 12: ObjectLeft(r); break;
    case 13: SkillEntry(r); break;
    case 14: EquipState(r); break;
    case 15: CharacterSheet(r); break;
    case 16: SkillDetails(r); break;
    case 17: ObjectDescribed(r); break;
    case 18: Greeting(r); break;
    case 19:
    case 30: Host.Print(r.GetValue("M") + "\n", false); break;
    case 22: FightAction(r); break;
    case 23: PersonStatus(r); break;
    case 24: Exits(r); break;
    case 25: UserLookupAnswer(r); break;
    case 27: TalkItem(r); break;
    case 28: Spell(r); break;
    case 29:
        // The answer to a friend request also ends a pending lookup; otherwise the next lookup
        // answer would be taken for its result.
        if (r.GetValue("F") == "addfriend")
            S.UserLookupPending = false;
        Host.Print(r.GetValue("M") + "\n", false);
        break;
    case 31: PrivateMessage(r); break;
    case 32: OwnPresence(r); break;
    case 33: Host.OnlineDialogTakes(r); break;
    case 34: UserDetails(r); break;
    case 37: ShopEntry(r); break;
    default: break;
    }
}

// ---- shared steps ----

void RecordDispatcher::RefreshSideList()
{
    SideListViews::Refresh(S.SideList, S.SideTab, S.InFight != 0, S.SceneRecord, S.Scene, S.Player);
}

// Stores the load in thousandths of the capacity: a load of 30 with a capacity of 400 gives 30 *
// 1000 / 400 = 75. With a capacity of 0 the variable keeps its former value.
void RecordDispatcher::UpdateLoadVariable()
{
    if (S.Player.Capacity == 0)
        return;
    // Both numbers come from the server: the exact quotient, held to 64 bits.
    const __int128 ratio = static_cast<__int128>(S.Player.Load) * 1000 / S.Player.Capacity;
    const int64_t value = static_cast<int64_t>(
        std::clamp<__int128>(ratio, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
    S.Variables["_负重"] = std::to_string(value);
}

// Replaces the row of a carried thing in place, or puts a new one at row 2, below the two fixed
// rows at the top.
void RecordDispatcher::PutCarriedRow(ObjectListBox& list, int64_t id, const std::string& text)
{
    int at = list.FindRowOfPair(Key(id));
    if (at != -1)
        list.DeleteRow(at);
    else
        at = 2;
    SideListViews::InsertKeyed(list, at, text, id);
    const RowPair own = Key(S.Player.Id);
    // The header is built from the player's current state, so it is rewritten after each change to
    // the rows.
    list.ReplaceRow(0, SideListViews::CarriedHeader(S.Player), own.First, own.Second);
}

void RecordDispatcher::RebuildCarried(ObjectListBox& list)
{
    // A list the caller has already frozen stays frozen, and redrawing it is left to the caller.
    // Only a freeze made here is lifted here.
    const bool wasFrozen = list.Frozen;
    if (!wasFrozen)
        list.SetFrozen(true);
    list.Clear();
    SideListViews::ListCarriedItems(list, S.Player);
    if (!wasFrozen) {
        list.SetFrozen(false);
        list.Rebuild();
    }
}

void RecordDispatcher::RebuildMenuForTarget()
{
    if (ActionMenuHooks* menu = Host.Menu())
        menu->BuildForTarget();
}

void RecordDispatcher::RebuildSellMenuIfOpen()
{
    // There may be no action menu at all, and a menu showing something else must not be replaced
    // by the sell menu.
    ActionMenuHooks* menu = Host.Menu();
    if (menu && menu->SellMenuOpen())
        menu->BuildSellMenu();
}

// ---- scene, objects and fights ----

void RecordDispatcher::SceneEntered(const ServerRecord& r)
{
    // SideList is cleared only while it shows the scene; the other tabs do not depend on the room.
    // The exits belong to the old room on any tab.
    if (S.SideTab == 0)
        S.SideList.Clear();
    S.ExitList.Clear();
    S.InFight = r.GetValue("F") == "1" ? 1 : 0;
    S.Scene.Clear();
    if (S.Player.Id != 0)
        Host.SendLocate(S.Player.Id);
    // The target is dropped because the objects of the old scene are gone.
    Host.SelectTargetById(0);
    S.SceneRecord = r;
    const std::string name = r.GetValue("N");
    // Later records are matched to the room by comparing their holder with this id.
    S.Scene.Id = r.GetInt64("R");
    S.Variables["_场景"] = name;
    Host.Print(FormatText("你进入了%s。\n", name.c_str()), false);
    if (S.SideTab != 0)
        return;
    if (!S.InFight) {
        S.SideList.AddRow(FormatText("场景：%s (双击目标菜单)", name.c_str()), 0, 0);
        S.SideList.AddRow(SideListViews::kSeparator, 0, 0);
        return;
    }
    SideListViews::ListFightScene(S.SideList, name);
    // The own row goes to the place for the player's team; -1 means there is none, and the row is
    // left out.
    const int at = S.SideList.TeamInsertPos(S.Player.Team);
    if (at != -1)
        SideListViews::InsertKeyed(S.SideList, at, S.Player.GetTeamLine(), S.Player.Id);
}

// Something has appeared in a holder: the player, the room, or another object. The name is not
// known yet, so a placeholder row goes in under the object's key, and ObjectDescribed later finds
// it by that key and fills in the text.
void RecordDispatcher::ContainerStatus(const ServerRecord& r)
{
    StatusRecord status(r);
    const RowPair key = Key(status.ObjectId);
    if (status.HolderId == S.Player.Id) {
        // Only a result of 1 leads to new rows; with other results the lists stay as they are.
        if (S.Player.AddStatusRecord(status) != 1)
            return;
        if (S.SideTab == 1)
            S.SideList.InsertRow(2, "某物", key.First, key.Second);
        // In a fight the exit list shows carried things too, so with tab 1 open both lists get the
        // row.
        if (S.InFight)
            S.ExitList.InsertRow(2, "某物", key.First, key.Second);
        GameObject object(r);
        S.Player.AddOrUpdateObject(object);
        return;
    }
    // A record without a team but with an "ap" value counts as team 0, which gives it a place
    // among the fighters below.
    if (status.Team == -1 && r.HasValue("ap"))
        status.Team = 0;
    // The scene gets the record in every case, but a row appears only for what is directly in the
    // room, not for what somebody there holds.
    if (S.Scene.AddStatusRecord(status) != 1 || status.HolderId != S.Scene.Id || S.SideTab != 0)
        return;
    if (!S.InFight) {
        // A repeated status record must not add a second row for the same object.
        if (S.SideList.FindRowOfPair(key) == -1)
            S.SideList.InsertRow(2, "某人(mou ren)", key.First, key.Second);
        return;
    }
    const int at = S.SideList.TeamInsertPos(status.Team);
    if (at != -1 && S.SideList.FindRowOfPair(key) == -1)
        S.SideList.InsertRow(at, "某人", key.First, key.Second);
}

void RecordDispatcher::ObjectLeft(const ServerRecord& r)
{
    StatusRecord left(r);
    const RowPair key = Key(left.ObjectId);
    if (left.HolderId == S.Player.Id) {
        S.Player.RemoveObject(left);
        const RowPair own = Key(S.Player.Id);
        // Removes the row, if there is one, and rewrites the header from the player, from whom the
        // object has already been removed.
        auto dropRow = [&](ObjectListBox& list) {
            const int at = list.FindRowOfPair(key);
            if (at != -1)
                list.DeleteRow(at);
            list.ReplaceRow(0, SideListViews::CarriedHeader(S.Player), own.First, own.Second);
        };
        if (S.SideTab == 1)
            dropRow(S.SideList);
        if (S.InFight)
            dropRow(S.ExitList);
        RebuildSellMenuIfOpen();
        UpdateLoadVariable();
    } else {
        S.Scene.RemoveObject(left);
        if (S.SideTab == 0 && left.HolderId == S.Scene.Id) {
            const int at = S.SideList.FindRowOfPair(key);
            if (at != -1)
                S.SideList.DeleteRow(at);
        }
    }
    // A target that has left is deselected. If the target is the holder instead, it has lost
    // something and its menu is rebuilt.
    if (left.ObjectId == S.TargetId)
        Host.SelectTargetById(0);
    if (left.HolderId == S.TargetId)
        RebuildMenuForTarget();
}

// The player is asked first, and the scene only if the object is not the player's. Carried things
// get a row if they lack one; for the scene an existing row is merely updated, since
// ContainerStatus creates those.
void RecordDispatcher::ObjectDescribed(const ServerRecord& r)
{
    GameObject object(r);
    if (S.Player.AddOrUpdateObject(object) != 0) {
        // The text comes from the stored object where there is one, and from this record
        // otherwise.
        const GameObject* kept = S.Player.FindById(object.Id);
        const std::string text = (kept ? *kept : object).GetDisplayName(false);
        if (S.SideTab == 1)
            PutCarriedRow(S.SideList, object.Id, text);
        if (S.InFight)
            PutCarriedRow(S.ExitList, object.Id, text);
        else
            RebuildSellMenuIfOpen();
        UpdateLoadVariable();
    } else if (S.Scene.AddOrUpdateObject(object) != 0 && S.SideTab == 0) {
        const std::string text = S.InFight ? object.GetTeamLine() : object.GetDisplayName(true);
        const RowPair key = Key(object.Id);
        const int at = S.SideList.FindRowOfPair(key);
        if (at != -1)
            S.SideList.ReplaceRow(at, text, key.First, key.Second);
    }
    // A holder of 0 is excluded because a target id of 0 means no target; without the check, an
    // object without a holder would match it.
    if ((object.HolderId != 0 && object.HolderId == S.TargetId) || object.Id == S.TargetId)
        RebuildMenuForTarget();
}

void RecordDispatcher::FightAction(const ServerRecord& r)
{
    FightRecord fight(r);
    Host.Print(fight.Message + "\n", false);
    if (S.SideTab != 0)
        return;
    S.Player.ApplyFightEvent(fight, S.SideList);
    S.Scene.ApplyFightEvent(fight, S.SideList);
}

void RecordDispatcher::PersonStatus(const ServerRecord& r)
{
    const int64_t id = r.GetInt64("T");
    if (id == S.Player.Id) {
        S.Player.ApplyStatus(r);
        S.Variables["_加力"] = std::to_string(S.Player.Jiali);
        // The variable exists only while the player is poisoned; it is erased rather than set to
        // 0.
        if (S.Player.Poisoned)
            S.Variables["_中毒"] = "1";
        else
            S.Variables.erase("_中毒");
        if (S.SideTab == 0)
            S.Player.InsertOrUpdateInList(S.SideList, S.InFight != 0);
        else if (S.SideTab == 2)
            RefreshSideList();
    } else if (S.SideTab == 0) {
        // With the scene tab open the scene gets the list along with the record; on other tabs the
        // record goes straight to the object, and no row is touched.
        S.Scene.FindByKeyT(r, S.SideList, S.InFight != 0);
    } else if (GameObject* object = S.Scene.FindById(id)) {
        object->Parse(r);
    }
    ActionMenuHooks* menu = Host.Menu();
    // An open submenu, such as a talk or shop page, is left alone; rebuilding would wipe it.
    if (id == S.TargetId && menu && !menu->SubmenuOpen())
        menu->BuildForTarget();
}

void RecordDispatcher::Exits(const ServerRecord& r)
{
    // An "R" of 0 starts the list and carries no exit. Outside a fight it brings heading and
    // separator; in a fight it fills the list with carried things.
    if (r.GetValue("R") == "0") {
        if (!S.InFight) {
            S.ExitList.InsertRow(0, "明显的出口是：", 0, 0);
            S.ExitList.AddRow(SideListViews::kSeparator, 0, 0);
        } else {
            S.ExitList.Clear();
            SideListViews::ListCarriedItems(S.ExitList, S.Player);
        }
        return;
    }
    ExitRecord exit(r);
    // Each exit goes in directly below heading and separator, so the one received last stands on
    // top.
    S.ExitList.InsertRow(2, exit.ExitText, 0, 0);
}

void RecordDispatcher::OwnPresence(const ServerRecord& r)
{
    const RowPair own = Key(S.Player.Id);
    // The own row is added only to the scene tab outside a fight, and only once.
    if (r.GetInt64("T") == S.Player.Id && S.SideTab == 0 && !S.InFight && S.SideList.FindRowOfPair(own) == -1)
        S.SideList.AddRow(S.Player.GetDisplayName(true), own.First, own.Second);
}

// ---- own character, skills and spells ----

void RecordDispatcher::SkillEntry(const ServerRecord& r)
{
    SkillRecord skill(r);
    // Skills arrive one per record, with "E" on the last. Sorting, redrawing and requests wait for
    // it, so they happen once per list.
    const bool last = r.IsOne("E");
    if (skill.OwnerId == S.Player.Id) {
        S.Player.AddSkill(skill);
        if (!last)
            return;
        Host.RequestSkillDetails();
        std::stable_sort(S.Player.Skills.begin(), S.Player.Skills.end(),
                         [](const SkillRecord& a, const SkillRecord& b) { return a.CompareById(b); });
        if (S.SideTab == 3)
            RefreshSideList();
        return;
    }
    ActionMenuHooks* menu = Host.Menu();
    // "B" marks the first entry of a master's list, so the menu is emptied there and then filled
    // record by record.
    if (r.IsOne("B") && menu) {
        menu->ClearItems();
        menu->SetSubmenuOpen(true);
    }
    std::string name = "普通技能";
    auto known = S.MasterSkills.find(skill.SkillId);
    if (known != S.MasterSkills.end())
        name = known->second.SkillName;
    else
        PendingSkillIds.push_back(skill.SkillId);
    // The id becomes part of a command the interpreter runs.
    if (menu && ServerWord::IsSafe(skill.SkillId)) {
        const std::string label = name + "(" + skill.SkillId + ")";
        menu->AddItem(FormatText("%-25s%d级\n", label.c_str(), skill.Level), S.TargetId, "/learn " + skill.SkillId,
                      skill.SkillId);
    }
    if (!last)
        return;
    if (menu) {
        menu->SortItems();
        menu->Layout();
        menu->Redraw();
    }
    // Sent even without a menu, since unknown ids were queued in that case too.
    SendPendingSkillRequests();
}

// Joins the queued requests into as few lines as the limit allows, last queued first. The piece
// for an id "sword" is 24 characters with its tab, so two of them fill 48; a piece that would
// bring the line to kRequestBatchLimit is held over for the next line.
void RecordDispatcher::SendPendingSkillRequests()
{
    std::string line;
    for (auto it = PendingSkillIds.rbegin(); it != PendingSkillIds.rend(); ++it) {
        const std::string piece = "0 downloadskill 0 " + *it + "\t";
        if (line.size() + piece.size() >= kRequestBatchLimit) {
            Host.SendLine(line);
            line = piece;
        } else {
            line += piece;
        }
    }
    // The loop sends a line only when the next piece does not fit, so the last one is still
    // waiting here.
    if (!line.empty())
        Host.SendLine(line);
    PendingSkillIds.clear();
}

void RecordDispatcher::EquipState(const ServerRecord& r)
{
    // Other people's equipment is ignored; the carried lists show the player's things.
    if (r.GetInt64("T") != S.Player.Id)
        return;
    S.Player.ApplyEquipState(r);
    if (S.SideTab == 1)
        RebuildCarried(S.SideList);
    if (S.InFight)
        RebuildCarried(S.ExitList);
    RebuildMenuForTarget();
}

void RecordDispatcher::CharacterSheet(const ServerRecord& r)
{
    S.Player.ApplyStatus(r);
    if (S.SideTab == 2)
        RefreshSideList();
    static const std::pair<const char*, const char*> kSheetVariables[] = {
        {"_等级", "b"}, {"_力量", "E"}, {"_体质", "F"}, {"_智慧", "G"},
        {"_敏捷", "H"}, {"_年龄", "a"}, {"_声望", "c"}, {"_性别", "q"},
    };
    for (const auto& [name, key] : kSheetVariables)
        S.Variables[name] = r.GetValue(key);
    UpdateLoadVariable();
    if (S.NameIdTaken)
        return;
    // Set before the call, so the name and id are offered to the script at the first sheet and not
    // again.
    S.NameIdTaken = true;
    Host.NameUnnamedScript(S.Player.Name, S.Player.IdText);
}

void RecordDispatcher::SkillDetails(const ServerRecord& r)
{
    SkillRecord skill(r);
    S.Player.AddSkill(skill);
    // Kept by id as well, whoever the skill belongs to, because SkillEntry takes the names for a
    // master's list from here.
    S.MasterSkills[skill.SkillId] = skill;
    if (S.SideTab == 3)
        RefreshSideList();
    // This made-up skill is the answer to a ping, and the time since PingStamp is the delay.
    if (r.GetValue("S") == "pingtest" && r.GetValue("N") == "fs-pingtest") {
        const int64_t now = Host.CounterNow();
        // Ticks to milliseconds: a difference of 25,000,000 at a frequency of 1,000,000,000 per
        // second gives 25.00.
        const double ms = double(now - S.PingStamp) * 1000.0 / double(S.CounterFrequency);
        Host.Print(FormatText("延迟%.2lf毫秒。\n", ms), false);
    }
}

void RecordDispatcher::Spell(const ServerRecord& r)
{
    SpellRecord spell(r);
    // A spell counts as known when both cast name and skill match; the same cast name under
    // another skill is added.
    for (const SpellRecord& known : S.Player.Spells)
        if (known.CastName == spell.CastName && known.SkillId == spell.SkillId)
            return;
    S.Player.AddSpell(spell);
}

// ---- messages, users and shops ----

void RecordDispatcher::Greeting(const ServerRecord& r)
{
    // With an "F" value the record is a plain message and carries no login data to apply.
    if (r.HasValue("F")) {
        Host.Print(r.GetValue("M") + "\n", false);
        return;
    }
    const std::string text = FormatText("【系统】%s已经运行了%s秒。当前版本%s。\n", r.GetValue("M").c_str(),
                                        r.GetValue("R").c_str(), r.GetValue("V").c_str());
    const int64_t id = r.GetInt64("U");
    // The id is stored before anything else uses it, since the other handlers tell own records
    // from foreign ones by it. The location is asked for only when the id has changed.
    if (id != S.Player.Id) {
        S.Player.Id = id;
        Host.SendLocate(id);
    }
    Host.ShowConnectedIcon();
    Host.Print(text, false);
}

void RecordDispatcher::PrivateMessage(const ServerRecord& r)
{
    Host.Print(FormatText("$HIG【私聊】%s(%s)告诉你：%s\n", r.GetValue("n").c_str(), r.GetValue("i").c_str(),
                          r.GetValue("M").c_str()),
               true);
}

void RecordDispatcher::UserLookupAnswer(const ServerRecord& r)
{
    const std::string user = r.GetValue("U");
    const bool online = r.GetValue("O") == "1";
    // Answers also come without a pending lookup; those skip the selection and messages but still
    // update the user list below.
    if (S.UserLookupPending) {
        S.UserLookupPending = false;
        if (online) {
            // The normal selection, so followers and the action menu follow;
            // the user is known here by the name that was looked up.
            Host.SelectTargetById(ServerRecord::ToInt64(user));
            Host.ShowTargetCaption(S.LookupName);
            S.Variables["_目标"] = S.LookupName;
            Host.Print(FormatText("找到玩家%s。\n", S.LookupName.c_str()), true);
        } else {
            Host.Print(FormatText("玩家%s不在线。\n", S.LookupName.c_str()), true);
        }
    }
    if (online) {
        // UserDetails handles the reply and puts the user into the list. A user who is offline is
        // removed from it instead.
        Host.SendLine("0 downloaduser " + user);
        return;
    }
    const int64_t id = ServerRecord::ToInt64(user);
    auto gone = std::find_if(S.Users.begin(), S.Users.end(), [&](const UserRecord& u) { return u.UserId == id; });
    if (gone != S.Users.end())
        S.Users.erase(gone);
}

void RecordDispatcher::UserDetails(const ServerRecord& r)
{
    Host.OnlineDialogTakes(r);
    UserRecord user(r);
    if (user.UserId == S.TargetId)
        Host.ShowTargetCaption(user.UserName);
    // A user already in the list gets the new text in place, so no user is listed twice.
    auto known = std::find_if(S.Users.begin(), S.Users.end(),
                              [&](const UserRecord& u) { return u.UserIdText == user.UserIdText; });
    if (known != S.Users.end())
        known->SetText(r.Text);
    else
        S.Users.push_back(user);
}

// Handles one piece of a conversation: spoken text is printed and ends the work; otherwise the
// record is a menu entry or, with "e", the end of the menu.
void RecordDispatcher::TalkItem(const ServerRecord& r)
{
    TalkItemRecord talk(r);
    const std::string text = talk.Text();
    if (!text.empty()) {
        Host.Print(text + "\n", false);
        return;
    }
    const std::string item = r.GetValue("s");
    const bool end = r.HasValue("e");
    ActionMenuHooks* menu = Host.Menu();
    if (end) {
        if (menu) {
            if (Host.MayPopUpMenu() && !menu->IsShown())
                menu->Show();
            menu->Layout();
            menu->Redraw();
        }
        TalkMenuComplete = true;
    } else {
        // The previous menu was finished, so this entry begins a new one and the old entries are
        // cleared first. The flag stays down until the end record.
        if (TalkMenuComplete) {
            if (menu) {
                menu->ClearItems();
                menu->SetSubmenuOpen(true);
            }
            TalkMenuComplete = false;
        }
        const std::string c = r.GetValue("c");
        // A command starting with "$" is used as it stands; another topic becomes a question, so
        // "name" turns into "/ask name".
        const bool asks = !c.empty() && c[0] != '$';
        // A topic is run through the interpreter: one holding its separator
        // or brackets would run more than the question.
        if (!item.empty() && menu && (!asks || ServerWord::IsSafe(c)))
            menu->AddItem(item, S.TargetId, asks ? "/ask " + c : c, "");
    }
    if (!S.BuyInProgress)
        return;
    // While buying, entries that hold a buy command are also collected as goods for the worker.
    if (r.Text.find("$0buy") != std::string::npos) {
        GoodsRecord goods(r);
        Host.Print(item + "\n", false);
        std::lock_guard<std::mutex> hold(ShopGoodsLock);
        S.ShopGoods.push_back(goods);
    }
    if (end) {
        std::lock_guard<std::mutex> hold(ShopGoodsLock);
        // Set after the last goods are stored and under the same lock, so a worker that sees the
        // state finds the goods complete.
        ShopState = 2;
    }
}

void RecordDispatcher::ShopEntry(const ServerRecord& r)
{
    // The record sets the shop state; while buying, the worker (which reads
    // state and goods under the lock) must not see the end of a page before
    // its last goods are in the list.
    const bool buying = S.BuyInProgress;
    std::unique_lock<std::mutex> hold(ShopGoodsLock, std::defer_lock);
    if (buying)
        hold.lock();
    // Building the goods record may change ShopState. The new value is remembered and the old one
    // put back before the lock is released, so the worker does not see it until the goods are
    // stored at the end.
    const int32_t before = ShopState.load();
    GoodsRecord goods(r);
    const int32_t after = ShopState.load();
    if (buying) {
        ShopState = before;
        hold.unlock();
    }

    const std::string st = r.GetValue("st");
    ActionMenuHooks* menu = Host.Menu();
    if (menu) {
        // "1" is the first row of a page, "2" the last, and "3" a row that is both.
        if (st == "1" || st == "3") {
            menu->SetSubmenuOpen(true);
            menu->ClearItems();
            // Whole pages of ten rows, whatever page is shown. The total comes
            // from the server: summed in 64 bits, the quotient fits again.
            const auto pages = static_cast<int32_t>((int64_t{ServerRecord::ToInt(goods.GetValue("R"))} + 9) / 10);
            // ShopPage counts from 0, the title from 1.
            menu->SetTitle(FormatText("买东西:\t第%d页/共%d页", S.ShopPage + 1, pages));
            menu->AddItem("名称              价格     数量", S.TargetId, "", "-1");
        }
        menu->AddItem(goods.FormatLine(), S.TargetId, FormatText("/buy %d %d", goods.GoodsId, S.ShopPage),
                      goods.FormatCount());
        if (st == "2" || st == "3") {
            // Sorted before the navigation entries are added, so those stay at the bottom. The
            // first page has no entry for a previous one.
            menu->SortItems();
            if (S.ShopPage >= 1)
                menu->AddItem("上一页", S.TargetId, FormatText("/list %d", S.ShopPage - 1), "");
            menu->AddItem("下一页", S.TargetId, FormatText("/list %d", S.ShopPage + 1), "");
            menu->AddItem("返回", S.TargetId, "", "");
        }
        menu->Layout();
        menu->Redraw();
    }
    if (!buying)
        return;
    Host.Print(FormatText("商品:%-19s价格:%-8" PRId64 "\t数量:%d\n", goods.GoodsName.c_str(), goods.Price,
                          goods.GoodsAmount),
               false);
    hold.lock();
    S.ShopGoods.push_back(goods);
    // The remembered state is published last, with the goods already in the list.
    ShopState = after;
}

}  // namespace pellor
