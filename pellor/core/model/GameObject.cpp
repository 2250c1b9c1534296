/*
 * Fills a person or item from server records and builds the text rows that show it. Parse picks a
 * reader by kind, and each reader sets its own group of fields, so one object can be completed by
 * several records in turn. StatusTag and AmountName supply the parts from which GetDisplayName and
 * GetTeamLine make a row; InsertIntoList and UpdateInList hand that row to the list box, which
 * finds it again by Id.
 */
#include "pellor/core/model/GameObject.h"

#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/TextFormat.h"

namespace pellor {

GameObject::GameObject(const ServerRecord& record)
{
    Parse(record);
}

GameObject::~GameObject() = default;

void GameObject::Parse(const ServerRecord& record)
{
    Text = record.Text;
    switch (ParseKind()) {
    case 17: ParseObject(); break;
    case 23: ParseState(); break;
    case 11: ParseStatus(); break;
    default: break;
    }
}

void GameObject::ParseObject()
{
    Amount = GetInt64("a");
    IdText = GetValue("I");
    Id = GetInt64("O");
    Name = GetValue("N");
    Title = GetValue("t");
    Weight = GetInt64("W");
    CanEquip = HasValue("w");
    IsVendor = HasValue("v");
    IsBook = HasValue("bk");
    IsBanker = HasValue("b");
    IsMaster = IsOne("m");
    CanUse = HasValue("f");
    CanGet = HasValue("g");
    LockText = GetValue("l");
    IsBox = HasValue("x");
    IsFight = HasValue("F");
}

void GameObject::ParseState()
{
    // This kind sets no Id, so the object must be known beforehand; ObjectContainer::FindByKeyT
    // looks it up by key T and then parses.
    ReadFightState();
    ReadStateFlags(*this, FlagRule::ExactlyOne);
}

// All four flags are assigned on every call, so no state is carried over from an earlier record.
void GameObject::ReadStateFlags(const ServerRecord& source, FlagRule rule)
{
    auto flag = [&](const char* key) { return rule == FlagRule::ExactlyOne ? source.IsOne(key) : source.IsNonZero(key); };
    Exercising = flag("exe");
    NetDead = flag("net");
    Poisoned = flag("poi");
    Idle = flag("idl");
}

// Team, Ap and Status keep their old values when their key is absent, but Disable is overwritten
// each time.
void GameObject::ReadFightState()
{
    if (HasValue("tea"))
        Team = GetInt("tea");
    if (HasValue("ap")) {
        // Fight values without a team mean team 0.
        if (Team == -1)
            Team = 0;
        Ap = GetInt("ap");
    }
    if (HasValue("sta"))
        Status = GetInt("sta");
    Disable = GetValue("dis");
}

void GameObject::ParseStatus()
{
    Id = GetInt64("T");
    Ap = GetInt("ap");
    Status = GetInt("sta");
    ValueI = GetInt("i");
    ValueU = GetInt("u");
}

std::string GameObject::AmountName() const
{
    if (Amount > 1)
        return FormatText("数量%lld的%s", static_cast<long long>(Amount), Name.c_str());
    return Name;
}

// At most one tag is shown and the order of the tests decides which: someone both poisoned and
// idle gets the poison tag.
std::string GameObject::StatusTag(bool withIdle) const
{
    if (!Disable.empty())
        return "<" + Disable + ">";
    if (Exercising)
        return "<打坐中>";
    if (NetDead)
        return "<断线中>";
    if (Poisoned)
        return "<毒发中>";
    if (Idle && withIdle)
        return "<发呆中>";
    return {};
}

std::string GameObject::GetDisplayName(bool person) const
{
    if (!person) {
        static const char* const slots[] = {
            "(头盔)", "(左耳)", "(右耳)", "(耳环)", "(颈)", "(左手)", "(右手)",
            "(手)", "(左腕)", "(右腕)", "(手腕)", "(铠甲)", "(腰带)", "(靴子)",
            "(斗篷)", "(手套)", "(双手)", "(指环)", "(衣服)"};
        std::string text = AmountName();
        // Slots count from 1, so slot 1 reads entry 0; 0 or a number above 19 adds no suffix.
        if (EquipSlot >= 1 && EquipSlot <= 19)
            text += slots[EquipSlot - 1];
        return text;
    }
    std::string text;
    // The title comes before the amount, so a titled object shows no number even when Amount is
    // above 1.
    if (!Title.empty())
        text = FormatText("%s %s(%s)", Title.c_str(), Name.c_str(), IdText.c_str());
    else if (Amount > 1)
        text = FormatText("数量%lld的%s(%s)", static_cast<long long>(Amount), Name.c_str(), IdText.c_str());
    else if (!IdText.empty())
        text = FormatText("%s(%s)", Name.c_str(), IdText.c_str());
    else
        text = Name;
    text += StatusTag(true);
    return text;
}

std::string GameObject::GetTeamLine() const
{
    // Without a team there are no fight columns, just the name with its amount.
    if (Team == -1)
        return AmountName();
    return FormatText("%-14s%-7d%-5d未知", (Name + StatusTag(false)).c_str(), Status, Ap);
}

int GameObject::InsertIntoList(ObjectListBox& list)
{
    const int t1 = list.FindLastContaining("战队 1");
    const int t0 = list.FindLastContaining("战队 0");
    const int tO = list.FindLastContaining("其他：");
    const RowPair key = ObjectListBox::SplitId(Id);
    int p = list.FindRowOfPair(key);
    if (p != -1)
        list.DeleteRow(p);
    // A row already inside its team's block stays where it is.
    const bool inPlace = (Team == 0 && t0 < p && p < t1) || (Team == 1 && t1 < p && p < tO)
                         || (Team == -1 && p > tO);
    // New rows go two below the header of their block: a header at row 9 gives row 11, and a
    // header that was not found gives -1 + 2 = 1.
    if (!inPlace)
        p = (Team == 0 ? t0 : Team == 1 ? t1 : tO) + 2;
    list.InsertRow(p, GetTeamLine(), key.First, key.Second);
    return 1;
}

// Redraws the row in place in the person form. The result is 1 even when the list has no row for
// this Id.
int GameObject::UpdateInList(ObjectListBox& list)
{
    list.ReplaceRowOfObject(Id, GetDisplayName(true));
    return 1;
}

}  // namespace pellor
