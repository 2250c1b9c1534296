/*
 * Keeps objects and their status entries in step with server records and redraws the rows of those
 * that change. A status entry has to arrive first, since AddOrUpdateObject stores an object only
 * when an entry with its id exists, and then merges the entry's values into it. Fight events and
 * records with key T go the other way: they look up a stored object, change it and pass its new
 * text to the list box.
 */
#include "pellor/core/model/ObjectContainer.h"

#include "pellor/core/model/FightRecord.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PatternMatcher.h"

#include <algorithm>

namespace pellor {

ObjectContainer::~ObjectContainer() = default;

// Victim and actor are handled separately, so when one of them is unknown the other still gets its
// values and its row.
int ObjectContainer::ApplyFightEvent(const FightRecord& fight, ObjectListBox& list)
{
    GameObject* victim = FindById(fight.VictimId);
    if (victim) {
        victim->Status = fight.VictimStatus;
        list.ReplaceRowOfObject(victim->Id, victim->GetTeamLine());
    }
    GameObject* actor = FindById(fight.ActorId);
    if (actor) {
        actor->Mp = fight.ActorMp;
        actor->Ap = fight.ActorAp;
        list.ReplaceRowOfObject(actor->Id, actor->GetTeamLine());
    }
    return victim && actor ? 1 : 0;
}

int ObjectContainer::AddStatusRecord(StatusRecord status)
{
    if (status.Kind != 11)
        return 0;
    for (StatusRecord& entry : Statuses) {
        if (entry.ObjectId == status.ObjectId) {
            // The old entry is replaced whole, which keeps one entry per object id.
            entry = status;
            return 2;
        }
    }
    Statuses.push_back(status);
    return 1;
}

int ObjectContainer::AddOrUpdateObject(GameObject& g)
{
    const auto s = std::find_if(Statuses.begin(), Statuses.end(),
                                [&](const StatusRecord& e) { return e.ObjectId == g.Id; });
    if (s == Statuses.end())
        return 0;
    g.Status = s->Status;
    g.Team = s->Team;
    g.Ap = s->Ap;
    g.ValueI = s->ValueI;
    g.ValueU = s->ValueU;
    g.HolderId = s->HolderId;
    g.Disable = s->GetValue("dis");
    // For a status entry a flag needs just a non-zero value, where GameObject::ParseState asks for
    // exactly one.
    g.ReadStateFlags(*s, FlagRule::NonZero);

    GameObject* o = FindById(g.Id);
    if (!o) {
        Objects.push_back(g);
        return 1;
    }
    // Must be read before the assignment below overwrites the old weight: going from 0 to 30
    // answers 1, from 30 to 40 answers 2.
    const int result = o->Weight == 0 ? 1 : 2;
    // Parsing an object record does not set EquipSlot, so the stored slot is saved across the
    // assignment and also given to the caller's copy.
    const int32_t slot = o->EquipSlot;
    *o = g;
    o->EquipSlot = slot;
    g.EquipSlot = slot;
    return result;
}

bool ObjectContainer::RemoveObject(StatusRecord left)
{
    if (left.Kind != 12)
        return false;
    const auto s = std::find_if(Statuses.begin(), Statuses.end(),
                                [&](const StatusRecord& e) { return e.ObjectId == left.ObjectId; });
    // An entry left behind would let a later AddOrUpdateObject store the object again with its old
    // state.
    if (s != Statuses.end())
        Statuses.erase(s);
    const auto o = std::find_if(Objects.begin(), Objects.end(),
                                [&](const GameObject& e) { return e.Id == left.ObjectId; });
    if (o != Objects.end())
        Objects.erase(o);
    return true;
}

int ObjectContainer::Clear()
{
    Objects.clear();
    Statuses.clear();
    return 0;
}

GameObject* ObjectContainer::FindById(int64_t id)
{
    const auto o = std::find_if(Objects.begin(), Objects.end(), [&](const GameObject& e) { return e.Id == id; });
    return o == Objects.end() ? nullptr : &*o;
}

// The member pointer chooses the field to compare. The stored value is the subject and the given
// text the pattern, and the earliest stored object that fits wins.
GameObject* ObjectContainer::FindByText(std::string GameObject::*field, const std::string& text,
                                        const PatternMatcher* matcher)
{
    for (GameObject& o : Objects) {
        const std::string& value = o.*field;
        if (value == text || (matcher && matcher->MatchAtStart(value, text)))
            return &o;
    }
    return nullptr;
}

GameObject* ObjectContainer::FindByIdName(const std::string& text, const PatternMatcher* matcher)
{
    return FindByText(&GameObject::IdText, text, matcher);
}

GameObject* ObjectContainer::FindByName(const std::string& text, const PatternMatcher* matcher)
{
    return FindByText(&GameObject::Name, text, matcher);
}

// With insert the row is placed by team and shows the team line; without it the existing row is
// redrawn in the person form.
int ObjectContainer::FindByKeyT(const ServerRecord& record, ObjectListBox& list, bool insert)
{
    GameObject* o = FindById(record.GetInt64("T"));
    if (!o)
        return 0;
    o->Parse(record);
    if (insert)
        o->InsertIntoList(list);
    else
        o->UpdateInList(list);
    return 1;
}

}  // namespace pellor
