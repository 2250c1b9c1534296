#pragma once
// One person or item as the server describes it (kinds 17, 23 and 11).
#include "pellor/core/model/ServerRecord.h"

namespace pellor {

class ObjectListBox;

class GameObject : public ServerRecord {
public:
    int64_t Id = 0;
    std::string Name = "某人";
    std::string IdText;
    int64_t Amount = 0;
    int32_t Status = 0;
    int64_t Weight = 0;
    int64_t HolderId = 0;
    int32_t Team = -1;
    int32_t Ap = 0;
    int64_t Mp = 0;
    std::string Title;
    int32_t EquipSlot = 0;
    std::string Disable;
    bool Exercising = false;
    bool NetDead = false;
    bool Poisoned = false;
    bool Idle = false;
    int32_t ValueU = 0;
    int32_t ValueI = 0;
    bool CanEquip = false;
    bool IsVendor = false;
    bool IsBook = false;
    bool IsBanker = false;
    bool IsMaster = false;
    bool CanUse = false;
    bool CanGet = false;
    std::string LockText;
    bool IsBox = false;
    bool IsFight = false;

    GameObject() = default;
    GameObject(const GameObject&) = default;
    GameObject& operator=(const GameObject&) = default;
    explicit GameObject(const ServerRecord& record);
    ~GameObject() override;

    void Parse(const ServerRecord& record);

    // Keys exe, net, poi and idl of a state or status record.
    enum class FlagRule { ExactlyOne, NonZero };
    void ReadStateFlags(const ServerRecord& source, FlagRule rule);

    // person: the scene form with id text and status tag; else the item form.
    virtual std::string GetDisplayName(bool person) const;
    virtual std::string GetTeamLine() const;
    virtual int InsertIntoList(ObjectListBox& list);
    virtual int UpdateInList(ObjectListBox& list);

protected:
    // "<disable>" or the first set state; the fight list shows no idle tag.
    std::string StatusTag(bool withIdle) const;
    std::string AmountName() const;
    // Keys tea, ap, sta and dis of a kind-23 record.
    void ReadFightState();

private:
    void ParseObject();
    void ParseState();
    void ParseStatus();
};

}  // namespace pellor
