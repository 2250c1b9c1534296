#pragma once
// The middle of the session chain: turns each server record into changes of
// the client's copy of the world and reports every change through a hook.
// All hooks are empty here, so a session without windows follows the world.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kestrin/session/game/CommandMenu.h"
#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/session/game/GoodsEntry.h"
#include "kestrin/session/model/ValueTree.h"

namespace kestrin {

class Character;
class RoomExit;
class Skill;
class WorldObject;

class GameSession : public GameConnection {
public:
    static constexpr int kWhoPageSize = 20;
    static constexpr std::size_t kChannelVerbMax = 39;

    struct WhoPageData {
        std::array<int32_t, kWhoPageSize> ids{};
        int32_t count = 0;   // ids on the page
        int32_t total = 0;   // from the server
        int32_t page = 0;    // of the last who request
        int32_t filter = 0;  // set by the local "who" command
    };

    // The automatic walker's look at typed text; non-zero when it took it.
    using AutoPathHandler = std::function<int(const char*)>;

    GameSession();
    ~GameSession() override;

    // Overridden slots of the connection.
    int OnMessage(char* text) override;
    int Startup() override;
    void Disconnect() override;

    // Hooks, in slot order; all empty but OnTell.
    virtual void ShowMenu(int32_t placement);
    virtual void OnKind38Value(int32_t value);
    virtual void OnTableChanged();
    virtual void OnKind36Values(int32_t c, int32_t l, int32_t p);
    virtual void OnMagicEffect(WorldObject* caster, WorldObject* target, int32_t animation, int32_t kind);
    virtual void OnUserRecord(WorldObject* user);
    virtual void OnGoodsListChanged();
    virtual void OnUserListChanged();
    virtual void OnMapArea(WorldObject* object, int32_t bx, int32_t by, int32_t ex, int32_t ey, int32_t ac);
    virtual void OnTell(const char* senderId, const char* senderName, const char* text);
    virtual void OnStatusChanged(WorldObject* object, int32_t kind, int32_t value);
    virtual void RefreshPages(int32_t value);
    virtual void OnFriendChanged(WorldObject* user, int32_t added);
    virtual void OnExitsChanged(RoomExit* exit);
    virtual void OnFightAction(WorldObject* attacker, WorldObject* victim, int32_t damage, int32_t hitKind,
                               const char* text, const char* attackKind);
    virtual void RouteText(const char* text);
    virtual void OnLoginAccepted(Character* player, int32_t grant);
    virtual void OnLoginRefused(const char* text);
    virtual void OnObjectAddedToContainer(WorldObject* object, WorldObject* container);
    virtual void OnRoomObjectChanged(WorldObject* object, int32_t isCharacter, int32_t fightRoom);
    virtual void OnObjectEnteredRoom(WorldObject* object, int32_t isCharacter, int32_t fightRoom);
    virtual void OnObjectLeftRoom(WorldObject* object, int32_t isCharacter, int32_t fightRoom);
    virtual void OnObjectLeftContainer(WorldObject* object, WorldObject* container);
    virtual void OnItemLeftPlayer(WorldObject* object);
    virtual void OnCarriedItemChanged(WorldObject* object, Character* player);
    virtual void OnItemAddedToPlayer(WorldObject* object, Character* player);
    virtual void OnSkillChanged(Skill* skill);
    virtual void OnCharacterChanged(Character* player);
    virtual void OnEquipmentChanged(Character* player, WorldObject* object, int32_t equipped);
    virtual void OnSkillDataChanged(Character* character);
    virtual void EnterScene(const char* roomName, const char* roomId, const char* arrival, int32_t fightRoom);
    virtual void OnEmoteListChanged();

    void DefaultTell(const char* senderId, const char* senderName, const char* text);

    // Requests
    void SendVerbToSelection(const char* verb);
    void SendChannelInput(const char* text);
    std::string CurrentChannelVerb() const;
    const std::map<std::string, std::string>& EmoteList() const { return emotes_; }
    std::string BestSkillKind(const Character* character, const char* skillName);
    GoodsEntry* AddGoodsPair();
    void ClearGoodsPairs();
    const std::vector<std::unique_ptr<GoodsEntry>>& GoodsList() const { return goods_; }
    void RequestShopList(int32_t page);
    void SendTrade(bool buy, int32_t goodsId);
    void RequestWho(int32_t page);
    const WhoPageData& WhoPage() const { return who_; }
    void SetWhoFilter(int32_t filter) { who_.filter = filter; }
    int ChangeFriend(int32_t objectId, bool add);
    ValueTree& TableTree() { return table_; }
    const ValueTree& TableTree() const { return table_; }

    CommandMenu& Menu() { return menu_; }
    const std::list<std::string>& ChannelVerbs() const { return channelVerbs_; }
    int32_t ChannelIndex() const { return channelIndex_; }
    void SetChannelIndex(int32_t index) { channelIndex_ = index; }
    int32_t TradeCode() const { return tradeCode_; }
    void SetTradeCode(int32_t code) { tradeCode_ = code; }
    void SetAutoPathHandler(AutoPathHandler handler) { autoPath_ = std::move(handler); }

    // Record handlers, one per kind, reading the message tree.
    int HandleRoomInfo();
    int HandleObjectInfo();
    int HandleObjectRemoved();
    int HandleSkillData();
    int HandleEquipment();
    int HandleCharacterInfo();
    int HandleSkillInfo();
    int HandleObjectDetails();
    int HandleLoginResult();
    int HandleServerText();
    int HandleEmoteList();
    int HandleFightAction();
    int HandleObjectStatus();
    int HandleRoomExits();
    int HandleFriendChange();
    int HandleGoodsList();
    int HandleTalkMenu();
    int HandleSpellList();
    int HandleRoutedText();
    int HandleNotice();
    int HandleTell();
    int HandleMapArea();
    int HandleUserIdPage();
    int HandleUserRecord();
    int HandleMagicEffect();
    int HandleKind36();
    int HandleTablePage();
    int HandleKind38();

    int32_t attributeSet = 0;

    // Reading a key of the record being handled: decimal text (0 when
    // missing) or the text as received.
    int32_t MsgInt(std::string_view key) const;
    std::string MsgText(std::string_view key) const;

private:
    int32_t RoomFightFlag() const;
    void ReadChannelVerbs();
    void SweepExpiredObjects();

    CommandMenu menu_;
    std::map<std::string, std::string> emotes_;
    std::list<std::string> channelVerbs_;
    int32_t channelIndex_ = 0;
    std::vector<std::unique_ptr<GoodsEntry>> goods_;
    int32_t tradeCode_ = 0;
    WhoPageData who_;
    ValueTree table_;
    // A talk menu and a table arrive as runs of records.
    bool talkMenuStarted_ = false;
    int32_t nextTalkEntry_ = 1;
    int32_t tableRow_ = 0;
    AutoPathHandler autoPath_;
};

}  // namespace kestrin
