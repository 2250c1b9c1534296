/*
 * Turns a target word into a change of the host's target in two stages: PlanTarget picks what is
 * meant and leaves the target alone, then Apply carries the plan out. ResolveTarget runs both,
 * while IdAfter reads from a plan which id would be the target. TestTarget goes its own shorter
 * way and looks for objects only. The target shows in the host's TargetId, its caption and the
 * variable "_目标", which have to change together.
 */
#include "pellor/automation/expression/TargetResolver.h"

#include "pellor/automation/expression/ExpressionHost.h"
#include "pellor/automation/expression/PatternText.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/UserRecord.h"
#include "platform/text/DecimalText.h"

namespace pellor {
using namespace ::platform;

namespace {

const char* const kNoTarget = "目标";

} // namespace

// The callers store TargetId before they come here, so the menu is rebuilt with the new id already
// in place.
void TargetResolver::SetTarget(const std::string& name, const std::string& idText)
{
    Host.RebuildActionMenu();
    Host.ShowTargetCaption(name);
    Host.Variables()["_目标"] = idText;
}

void TargetResolver::Clear()
{
    Host.TargetId() = 0;
    SetTarget(kNoTarget, "");
}

bool TargetResolver::SelectTargetById(int64_t id)
{
    PlayerCharacter& player = Host.Player();
    // The own id goes out as -1, the followers' sign for the own character; 0 stays 0, even while
    // the player's id is itself 0.
    Host.TellFollowersTarget(id == player.Id && id != 0 ? -1 : id);
    Host.TargetId() = id;
    if (id == 0) {
        SetTarget(kNoTarget, "");
        return true;
    }
    GameObject* found = nullptr;
    // The open side tab decides where to look: 0 the scene, 1 what the player holds. On another
    // tab nothing is found, and the id stays selected under the neutral caption unless it is the
    // player's own.
    if (Host.SideTab() == 0)
        found = Host.Scene().FindById(id);
    else if (Host.SideTab() == 1)
        found = player.FindById(id);
    if (found) {
        // Copied first, so that the texts do not depend on the object while SetTarget calls into
        // the host.
        const std::string name = found->Name;
        const std::string idText = found->IdText;
        SetTarget(name, idText);
    } else if (id == player.Id) {
        SetTarget(player.Name, player.IdText);
    } else {
        SetTarget(kNoTarget, "");
    }
    return true;
}

int TargetResolver::SelectListRow(int row)
{
    const ObjectListBox& list = Host.SideList();
    if (row < 0 || row >= list.GetCount())
        return 0;
    SelectTargetById(list.GetRowId(row));
    return 1;
}

int TargetResolver::FightSlotRow(const std::string& slot, bool& inFight)
{
    inFight = Host.InFight() != 0;
    if (!inFight)
        return -1;
    ScriptLists& script = Host.Script();
    // Written into the script itself, so the name also serves later uses of the script's Name.
    if (script.Name.empty())
        script.Name = Host.Player().Name;
    const std::string& own = script.Name;
    const ObjectListBox& list = Host.SideList();
    const std::string teamOne = "战队 1";
    int teamRow = -1;
    bool ownInTeamZero = false;
    // Rows 0 and 1 are not examined, and the search ends at the "战队 1" row, so an own name found
    // on the way stands in the group above it.
    for (int row = 2; row < list.GetCount(); ++row) {
        const std::string& text = list.RowTexts[row];
        if (text.size() >= 6 && text.compare(0, teamOne.size(), teamOne) == 0) {
            teamRow = row;
            break;
        }
        // The byte after the name must end it: with the own name "AB", a row beginning "ABC" does
        // not count.
        if (!own.empty() && text.size() > own.size() && text.compare(0, own.size(), own) == 0 &&
            (text[own.size()] == ' ' || text[own.size()] == '<'))
            ownInTeamZero = true;
    }
    if (teamRow == -1)
        return -1;
    // The slot must be '#' and a digit, as PlanTarget checks before it calls.
    const int n = slot[1] - '0';
    // Slots 1 to 4 are the group without the own character, 5 to 8 the group with it. With teamRow
    // 10 and the own name above it, slot 1 is row 12 and slot 5 is row 5; otherwise slot 1 is row
    // 5 and slot 5 is row 12.
    if (ownInTeamZero)
        return n <= 4 ? teamRow + n + 1 : n;
    return n <= 4 ? n + 4 : teamRow + n - 3;
}

bool TargetResolver::SelectFightSlot(const std::string& slot)
{
    bool inFight = false;
    const int row = FightSlotRow(slot, inFight);
    // A slot past the end of the list is a failure, not a silent success.
    if (row < 0 || row >= Host.SideList().GetCount())
        return false;
    SelectTargetById(Host.SideList().GetRowId(row));
    return true;
}

TargetResolver::Plan TargetResolver::RowPlan(int row)
{
    Plan plan;
    plan.kind = Plan::Kind::RowId;
    // The id is read now, so the plan still means the same object if the rows move before Apply.
    plan.id = Host.SideList().GetRowId(row);
    return plan;
}

// "ab*" becomes "(ab.*)$", while "Rab$" becomes "ab$" and is not wrapped again. An empty pattern
// stays empty. With empty placeholder values, "$Name" and the like remain in the text as they are.
std::string TargetResolver::AsWholePattern(const std::string& text)
{
    std::string pattern = PatternText::FromScript(text, "", "", "");
    if (!pattern.empty() && pattern.back() != '$')
        pattern = PatternText::Whole(pattern);
    return pattern;
}

TargetResolver::Plan TargetResolver::PlanTarget(const std::string& text, bool pattern)
{
    Plan plan;
    ObjectListBox& list = Host.SideList();
    ScriptLists& script = Host.Script();
    if (text.empty())
        return plan;
    // "#9" or a longer text does not fit this form and goes on to the name lookup below.
    if (text.size() == 2 && text[0] == '#' && text[1] >= '1' && text[1] <= '8') {
        bool inFight = false;
        const int row = FightSlotRow(text, inFight);
        if (row < 0 || row >= list.GetCount()) {
            plan.kind = Plan::Kind::Fail;
            return plan;
        }
        return RowPlan(row);
    }
    // A lone "-" is looked up as a name. "--" and "-=" search by the script's lists; anything else
    // after the '-' is a pattern of its own.
    if (text.size() >= 2 && text[0] == '-') {
        int row = -1;
        if (text == "--")
            row = list.FindAnyExcept(script.Enemys, script.Notar);
        else if (text == "-=")
            row = list.FindAnyBackward(script.Enemys, 0);
        else {
            const std::string p = PatternText::FromScript(text.substr(1), script.Name, script.ID, "");
            PatternText::Usable(p, Host);
            row = list.FindRow(p, 0);
        }
        if (row < 0) {
            plan.kind = Plan::Kind::Fail;
            return plan;
        }
        if (row >= list.GetCount())
            return plan;
        return RowPlan(row);
    }
    if (text == "@E" || text == "@@") {
        int row = list.FindAnyExcept(text == "@E" ? script.Fight_Room : script.Goods, script.Notar);
        // Without a match the first row is taken, whereas the '-' forms fail.
        if (row < 0)
            row = 0;
        return RowPlan(row);
    }
    if (text[0] == '@') {
        const int32_t k = DecimalText::ToInt32(std::string_view(text).substr(1));
        // Outside a fight "@1" is row 2; in a fight the count starts from the team's insert
        // position. The sum is 64-bit because the largest k plus 1 would overflow an int. A row
        // past the end becomes the last one.
        int64_t row = Host.InFight() ? int64_t(list.TeamInsertPos(-1)) + k - 1 : int64_t(k) + 1;
        if (row >= list.GetCount())
            row = list.GetCount() - 1;
        return RowPlan(static_cast<int>(row));
    }

    // A pattern "0" becomes "(0)$", so the clearing word and the account numbers further down are
    // reached by plain text only.
    const std::string x = pattern ? AsWholePattern(text) : text;
    if (pattern)
        PatternText::Usable(x, Host);
    PlayerCharacter& player = Host.Player();
    if (x == player.IdText && !x.empty()) {
        plan.kind = Plan::Kind::Own;
        plan.id = player.Id;
        return plan;
    }
    const PatternMatcher* matcher = pattern ? &Host.Matcher() : nullptr;
    // The player's own objects win over the scene's when both match.
    GameObject* found = player.FindByIdName(x, matcher);
    if (!found)
        found = Host.Scene().FindByIdName(x, matcher);
    if (found) {
        plan.kind = Plan::Kind::Object;
        plan.id = found->Id;
        plan.name = found->Name;
        plan.idText = found->IdText;
        return plan;
    }
    // Tested after the objects, so one that answers to "0" is chosen before the target is cleared.
    if (x == "0") {
        plan.kind = Plan::Kind::Clear;
        return plan;
    }
    // Only a number is an account; anything else would ask the server for a
    // user that cannot exist.
    if (x[0] >= '1' && x[0] <= '9' && x.find_first_not_of("0123456789") == std::string::npos) {
        // A user already in the list is selected at once; for any other number the plan carries
        // just the text to ask the server for.
        for (const UserRecord& user : Host.Users()) {
            if (user.UserIdText == x) {
                plan.kind = Plan::Kind::User;
                plan.id = user.UserId;
                plan.name = user.UserName;
                plan.idText = x;
                return plan;
            }
        }
        plan.kind = Plan::Kind::Lookup;
        plan.idText = x;
        return plan;
    }
    plan.kind = Plan::Kind::Missing;
    return plan;
}

void TargetResolver::SelectObject(int64_t id, const std::string& name, const std::string& idText)
{
    // Choosing the present target again does nothing, so the menu is not rebuilt. Unlike
    // SelectTargetById, this path does not tell the followers.
    if (Host.TargetId() == id)
        return;
    Host.TargetId() = id;
    SetTarget(name, idText);
}

bool TargetResolver::Apply(const Plan& plan)
{
    PlayerCharacter& player = Host.Player();
    switch (plan.kind) {
    case Plan::Kind::Keep:
        return true;
    case Plan::Kind::Fail:
        return false;
    case Plan::Kind::RowId:
        return SelectTargetById(plan.id);
    case Plan::Kind::Own:
        SelectObject(player.Id, player.Name, player.IdText);
        return true;
    case Plan::Kind::Object:
        SelectObject(plan.id, plan.name, plan.idText);
        return true;
    case Plan::Kind::Clear:
        Clear();
        return true;
    case Plan::Kind::User:
        Host.TargetId() = plan.id;
        Host.ShowTargetCaption(plan.name);
        Host.Variables()["_目标"] = plan.idText;
        return true;
    case Plan::Kind::Lookup:
        // The answer selects the user later; until then the target is not this one.
        Host.UserLookupPending() = true;
        Host.LookupName() = plan.idText;
        Host.ForwardAndSend("addfriend 0 " + plan.idText);
        return false;
    case Plan::Kind::Missing:
        Host.Print("目标不存在！\n", false);
        return false;
    }
    return false;
}

// Foretells the TargetId that Apply leaves behind, so the two switches must agree. Keep, Fail,
// Lookup and Missing do not change the target, hence the present id.
int64_t TargetResolver::IdAfter(const Plan& plan)
{
    switch (plan.kind) {
    case Plan::Kind::RowId:
    case Plan::Kind::Own:
    case Plan::Kind::Object:
    case Plan::Kind::User:
        return plan.id;
    case Plan::Kind::Clear:
        return 0;
    default:
        return Host.TargetId();
    }
}

bool TargetResolver::ResolveTarget(const std::string& text, bool pattern)
{
    return Apply(PlanTarget(text, pattern));
}

// Knows none of the '#', '-' and '@' forms, nor accounts or "0". An empty text succeeds and leaves
// the target as it is; a miss returns false without the "目标不存在！" line that Apply prints.
bool TargetResolver::TestTarget(const std::string& text, bool pattern)
{
    const std::string x = pattern ? AsWholePattern(text) : text;
    if (x.empty())
        return true;
    if (pattern)
        PatternText::Usable(x, Host);
    const PatternMatcher* matcher = pattern ? &Host.Matcher() : nullptr;
    PlayerCharacter& player = Host.Player();
    // The order sets the priority: the player's objects before the scene's, and in each place
    // FindByIdName before FindByName.
    GameObject* found = player.FindByIdName(x, matcher);
    if (!found)
        found = player.FindByName(x, matcher);
    if (!found)
        found = Host.Scene().FindByIdName(x, matcher);
    if (!found)
        found = Host.Scene().FindByName(x, matcher);
    if (!found)
        return false;
    const int64_t id = found->Id;
    const std::string name = found->Name;
    const std::string idText = found->IdText;
    SelectObject(id, name, idText);
    return true;
}

}  // namespace pellor
