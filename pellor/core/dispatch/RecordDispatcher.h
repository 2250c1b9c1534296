#pragma once
// Turns each received record into changes of the object model, the two
// lists, the variables, the target and the action menu, and into console
// text. Plain C++: the window hands in its state and a DispatchHost.
#include "pellor/core/model/GoodsRecord.h"
#include "pellor/core/model/SkillRecord.h"
#include "pellor/core/model/UserRecord.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace pellor {

class DispatchHost;
class ObjectContainer;
class ObjectListBox;
class PlayerCharacter;
class ServerRecord;

// Guards ShopGoods and the shop state's page ends while buying; the buying
// worker reads both under it and never holds it while waiting on the UI thread.
extern std::mutex ShopGoodsLock;

class RecordDispatcher {
public:
    // The window's members the handlers read and write.
    struct State {
        ObjectListBox& SideList;
        ObjectListBox& ExitList;
        int32_t& SideTab;
        int32_t& InFight;
        ServerRecord& SceneRecord;
        ObjectContainer& Scene;
        PlayerCharacter& Player;
        int64_t& TargetId;
        std::unordered_map<std::string, std::string>& Variables;
        std::unordered_map<std::string, SkillRecord>& MasterSkills;
        std::vector<UserRecord>& Users;
        bool& UserLookupPending;
        std::string& LookupName;
        std::atomic<bool>& BuyInProgress;
        std::vector<GoodsRecord>& ShopGoods;
        int32_t& ShopPage;
        bool& NameIdTaken;
        int64_t& PingStamp;
        int64_t& CounterFrequency;
    };

    RecordDispatcher(State state, DispatchHost& host);

    // One record's text, from its first '&'. Always 1. A failure while the
    // record is handled is reported and leaves what it changed so far.
    int HandleRecord(const char* text);

    // Skill ids of a master's list still lacking details.
    std::vector<std::string> PendingSkillIds;
    // The last talk menu got its end record; the next item starts a new one.
    bool TalkMenuComplete = true;

    static constexpr std::size_t kRequestBatchLimit = 450;

private:
    void Dispatch(const ServerRecord& record);
    void SceneEntered(const ServerRecord& r);
    void ContainerStatus(const ServerRecord& r);
    void ObjectLeft(const ServerRecord& r);
    void SkillEntry(const ServerRecord& r);
    void EquipState(const ServerRecord& r);
    void CharacterSheet(const ServerRecord& r);
    void SkillDetails(const ServerRecord& r);
    void ObjectDescribed(const ServerRecord& r);
    void Greeting(const ServerRecord& r);
    void FightAction(const ServerRecord& r);
    void PersonStatus(const ServerRecord& r);
    void Exits(const ServerRecord& r);
    void UserLookupAnswer(const ServerRecord& r);
    void TalkItem(const ServerRecord& r);
    void Spell(const ServerRecord& r);
    void PrivateMessage(const ServerRecord& r);
    void OwnPresence(const ServerRecord& r);
    void UserDetails(const ServerRecord& r);
    void ShopEntry(const ServerRecord& r);

    void RefreshSideList();
    void UpdateLoadVariable();
    // Carried row of an object: moved to where it was (or index 2), header redone.
    void PutCarriedRow(ObjectListBox& list, int64_t id, const std::string& text);
    void RebuildCarried(ObjectListBox& list);
    void RebuildMenuForTarget();
    void RebuildSellMenuIfOpen();
    void SendPendingSkillRequests();

    State S;
    DispatchHost& Host;
};

}  // namespace pellor
