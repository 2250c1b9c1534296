#pragma once
// A GameObject holding others: the scene's objects with one status entry per
// person, or the own character's carried items. Elements are held by value,
// so a found pointer lasts only until the next insertion or removal.
#include "pellor/core/model/GameObject.h"
#include "pellor/core/model/StatusRecord.h"

#include <string>
#include <vector>

namespace pellor {

class FightRecord;
class PatternMatcher;

class ObjectContainer : public GameObject {
public:
    std::vector<GameObject> Objects;
    std::vector<StatusRecord> Statuses;

    ~ObjectContainer() override;

    // 1 when both the victim and the actor were found, else 0.
    virtual int ApplyFightEvent(const FightRecord& fight, ObjectListBox& list);
    // 0: not kind 11; 1: new entry; 2: an entry of the same object updated.
    virtual int AddStatusRecord(StatusRecord status);
    // 0: no status entry, nothing added; 1: added or stored without weight
    // (its weight not counted yet); 2: updated. g takes the status values.
    virtual int AddOrUpdateObject(GameObject& g);
    // Kind 12 only; true also when nothing matched.
    virtual bool RemoveObject(StatusRecord left);
    virtual int Clear();

    GameObject* FindById(int64_t id);
    // Exact text; with a matcher, also a pattern matching from the first byte.
    GameObject* FindByIdName(const std::string& text, const PatternMatcher* matcher = nullptr);
    GameObject* FindByName(const std::string& text, const PatternMatcher* matcher = nullptr);
    // Parses the record into the object named by its key T and redraws its
    // row: 1, or 0 when no object has that id.
    int FindByKeyT(const ServerRecord& record, ObjectListBox& list, bool insert);

private:
    GameObject* FindByText(std::string GameObject::*field, const std::string& text, const PatternMatcher* matcher);
};

}  // namespace pellor
