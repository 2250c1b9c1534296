/*
 * Turns server messages into changes of the world model and builds the text commands that go back.
 * OnMessage parses a line into messageTree_ and picks a handler by the number under "C"; the
 * handler copies fields into the room, objects and lists, then in most cases calls a virtual hook.
 * Handlers read that shared tree, so they must run while it still holds their message. Some
 * records span messages: an object is announced first and described later, and talk menus and
 * tables grow until an end mark.
 */
#include "kestrin/session/game/GameSession.h"

#include "platform/text/DecimalText.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "kestrin/session/model/Character.h"
#include "platform/fs/PathResolver.h"
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/session/model/Room.h"
#include "kestrin/session/model/RoomExit.h"
#include "kestrin/session/model/Skill.h"
#include "kestrin/session/model/SkillSpell.h"
#include "platform/text/TextCodec.h"
#include "kestrin/session/model/WorldObject.h"

namespace kestrin {
using namespace ::platform;

namespace {

// Kinds under which a skill can be used, in the order that settles ties.
constexpr const char* kBasicSkillKinds[] = {
    "music", "dagger", "lingfa", "leg",   "axe",      "unarmed", "hammer", "sword",
    "blade", "stick",  "staff",  "club",  "throwing", "force",   "parry",  "dodge",
    "whip",  "finger", "hand",   "cuff",  "claw",     "strike",
};

int32_t ParseDecimal(const std::string& text)
{
    return DecimalText::ToInt32(text);
}

std::string Format(const char* format, auto... args)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// 'g' and 3 give "g3". The index is 64 bits wide because lists start at a number taken from the
// message and count up from there; at the top of int32_t the next step would overflow.
std::string IndexedKey(char letter, int64_t index)
{
    return letter + std::to_string(index);
}

int32_t IsCharacterFlag(const WorldObject* object)
{
    return object->IsKind(4) ? 1 : 0;
}

}  // namespace

GameSession::GameSession() = default;
GameSession::~GameSession() = default;

int32_t GameSession::MsgInt(std::string_view key) const
{
    return ParseDecimal(messageTree_.GetString(key));
}

std::string GameSession::MsgText(std::string_view key) const
{
    return messageTree_.GetString(key);
}

int32_t GameSession::RoomFightFlag() const
{
    return room_.GetInt("is_fightroom");
}

// ---- start-up, disconnect, dispatch ----

int GameSession::Startup()
{
    ReadChannelVerbs();
    channelIndex_ = 0;
    return StartupSockets();
}

void GameSession::ReadChannelVerbs()
{
    channelVerbs_.clear();
    const std::string path = PathResolver::Resolve("menu.txt");
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        std::string word;
        // Words are separated by any white space, CR of a CR LF line end included.
        while (in >> word)
            channelVerbs_.push_back(TextCodec::Cut(word, kChannelVerbMax));
    }
    // A missing or empty file gives the built-in list. Pushing at the front reverses the order,
    // which ends as new, chat, tell, so index 0 means "new".
    if (channelVerbs_.empty()) {
        channelVerbs_.push_front("tell");
        channelVerbs_.push_front("chat");
        channelVerbs_.push_front("new");
    }
}

void GameSession::Disconnect()
{
    emotes_.clear();
    GameConnection::Disconnect();
}

int GameSession::OnMessage(char* text)
{
    if (!text || !*text)
        return 0;
    ParseMessage(text);
    using Handler = int (GameSession::*)();
    // Slot 0 is kind 10 and slot 28 is kind 38. The table is indexed by kind - 10, so a handler
    // must stand in the slot of its number and an unused kind needs its nullptr.
    static constexpr Handler kHandlers[29] = {
        &GameSession::HandleRoomInfo,      // 10
        &GameSession::HandleObjectInfo,    // 11
        &GameSession::HandleObjectRemoved, // 12
        &GameSession::HandleSkillData,     // 13
        &GameSession::HandleEquipment,     // 14
        &GameSession::HandleCharacterInfo, // 15
        &GameSession::HandleSkillInfo,     // 16
        &GameSession::HandleObjectDetails, // 17
        &GameSession::HandleLoginResult,   // 18
        &GameSession::HandleServerText,    // 19
        nullptr,                           // 20
        &GameSession::HandleEmoteList,     // 21
        &GameSession::HandleFightAction,   // 22
        &GameSession::HandleObjectStatus,  // 23
        &GameSession::HandleRoomExits,     // 24
        &GameSession::HandleFriendChange,  // 25
        &GameSession::HandleGoodsList,     // 26
        &GameSession::HandleTalkMenu,      // 27
        &GameSession::HandleSpellList,     // 28
        &GameSession::HandleRoutedText,    // 29
        &GameSession::HandleNotice,        // 30
        &GameSession::HandleTell,          // 31
        &GameSession::HandleMapArea,       // 32
        &GameSession::HandleUserIdPage,    // 33
        &GameSession::HandleUserRecord,    // 34
        &GameSession::HandleMagicEffect,   // 35
        &GameSession::HandleKind36,        // 36
        &GameSession::HandleTablePage,     // 37
        &GameSession::HandleKind38,        // 38
    };
    const int32_t kind = MsgInt("C");
    // A kind without a handler changes nothing further and gives its distance from 10: kind 20
    // gives 10, kind 7 gives -3.
    if (kind < 10 || kind > 38 || !kHandlers[kind - 10])
        return static_cast<int>(static_cast<int64_t>(kind) - 10);  // the lowest kind must not overflow
    return (this->*kHandlers[kind - 10])();
}

// ---- hooks: empty here ----

void GameSession::ShowMenu(int32_t) {}
void GameSession::OnKind38Value(int32_t) {}
void GameSession::OnTableChanged() {}
void GameSession::OnKind36Values(int32_t, int32_t, int32_t) {}
// Either object can be null when the message names an id that is not known here.
void GameSession::OnMagicEffect(WorldObject*, WorldObject*, int32_t, int32_t) {}
void GameSession::OnUserRecord(WorldObject*) {}
void GameSession::OnGoodsListChanged() {}
void GameSession::OnUserListChanged() {}
void GameSession::OnMapArea(WorldObject*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
// Unlike the other hooks this one acts by default; an override that still wants the line printed
// must call DefaultTell.
void GameSession::OnTell(const char* senderId, const char* senderName, const char* text)
{
    DefaultTell(senderId, senderName, text);
}
void GameSession::OnStatusChanged(WorldObject*, int32_t, int32_t) {}
void GameSession::RefreshPages(int32_t) {}
// The object can be null when a friend is removed whose id is not known here.
void GameSession::OnFriendChanged(WorldObject*, int32_t) {}
void GameSession::OnExitsChanged(RoomExit*) {}
void GameSession::OnFightAction(WorldObject*, WorldObject*, int32_t, int32_t, const char*, const char*) {}
// The text is dropped here, so kinds 19 and 29 show nothing unless a subclass overrides this.
void GameSession::RouteText(const char*) {}
void GameSession::OnLoginAccepted(Character*, int32_t) {}
void GameSession::OnLoginRefused(const char*) {}
void GameSession::OnObjectAddedToContainer(WorldObject*, WorldObject*) {}
void GameSession::OnRoomObjectChanged(WorldObject*, int32_t, int32_t) {}
void GameSession::OnObjectEnteredRoom(WorldObject*, int32_t, int32_t) {}
void GameSession::OnObjectLeftRoom(WorldObject*, int32_t, int32_t) {}
void GameSession::OnObjectLeftContainer(WorldObject*, WorldObject*) {}
void GameSession::OnItemLeftPlayer(WorldObject*) {}
void GameSession::OnCarriedItemChanged(WorldObject*, Character*) {}
void GameSession::OnItemAddedToPlayer(WorldObject*, Character*) {}
void GameSession::OnSkillChanged(Skill*) {}
void GameSession::OnCharacterChanged(Character*) {}
void GameSession::OnEquipmentChanged(Character*, WorldObject*, int32_t) {}
void GameSession::OnSkillDataChanged(Character*) {}
void GameSession::EnterScene(const char*, const char*, const char*, int32_t) {}
void GameSession::OnEmoteListChanged() {}

// Null arguments count as empty text. Name "N", id "n" and text "hi" give
// "$HIG【私聊】N(n)告诉你：hi$COM", cut to at most 511 bytes.
void GameSession::DefaultTell(const char* senderId, const char* senderName, const char* text)
{
    std::string line = "$HIG【私聊】";
    line += senderName ? senderName : "";
    line += "(";
    line += senderId ? senderId : "";
    line += ")告诉你：";
    line += text ? text : "";
    line += "$COM";
    PrintText(TextCodec::Cut(line, 511).c_str());
}

// ---- requests ----

void GameSession::SendVerbToSelection(const char* verb)
{
    if (!verb || !*verb)
        return;
    std::string command = verb;
    if (selectedId_ != 0)
        command += " " + std::to_string(selectedId_);
    SendCommandLine(TextCodec::Cut(command, 254).c_str());
}

// autoPath_ may take the typed text first. Otherwise plain text gets the current channel as its
// verb, and the selected id goes in after the verb. With channel "chat" and nothing selected,
// "hello" becomes "/chat hello", then "/chat 0 hello", and "chat 0 hello" is sent. "/tell hi" with
// 812 selected gives "tell 812 hi".
void GameSession::SendChannelInput(const char* typed)
{
    if (!typed)
        return;
    while (*typed == ' ')
        ++typed;
    if (!*typed)
        return;
    if (autoPath_ && autoPath_(typed))
        return;
    std::string text = typed;
    if (text[0] != '/')
        text = "/" + CurrentChannelVerb() + " " + text;
    const std::size_t blank = text.find(' ');
    text.insert(blank == std::string::npos ? text.size() : blank, " " + std::to_string(selectedId_));
    const std::string command = TextCodec::Cut(std::string_view(text).substr(1), 511);
    if (command.compare(0, 4, "tell") == 0)
        PendingTellFrom = 0;
    if (Player())
        SendCommand(command.c_str());
}

// An index outside the list falls back to the first verb; an empty list gives empty text.
std::string GameSession::CurrentChannelVerb() const
{
    if (channelIndex_ < 0 || static_cast<std::size_t>(channelIndex_) >= channelVerbs_.size())
        return channelVerbs_.empty() ? std::string() : channelVerbs_.front();
    return *std::next(channelVerbs_.begin(), channelIndex_);
}

// Finds the kind with the highest level among those the skill can be enabled as and that the
// character has mapped to it. The comparison is strict, so with "sword" and "blade" both at 50 the
// earlier "sword" wins, and a level of 0 is not picked. With no match the skill name itself comes
// back.
std::string GameSession::BestSkillKind(const Character* character, const char* skillName)
{
    const std::string name = skillName ? skillName : "";
    std::string result = name;
    if (!character)
        return result;
    const Skill* skill = GetSkill(name.c_str(), false);
    int32_t best = 0;
    for (const char* kind : kBasicSkillKinds) {
        if (!skill || !skill->CanEnableAs(kind) || character->GetSkillMap(kind) != name)
            continue;
        const int32_t level = character->GetSkillLevel(kind);
        if (level > best) {
            best = level;
            result = kind;
        }
    }
    return result;
}

// Each entry is allocated on its own, so the pointer stays valid while more are added; goods_ owns
// it until ClearGoodsPairs.
GoodsEntry* GameSession::AddGoodsPair()
{
    goods_.push_back(std::make_unique<GoodsEntry>());
    return goods_.back().get();
}

void GameSession::ClearGoodsPairs()
{
    goods_.clear();
}

void GameSession::RequestShopList(int32_t page)
{
    SendCommandLine(Format("list %d %d", selectedId_, page).c_str());
}

// tradeCode_ comes from the last goods list, so that list must have arrived before a trade is
// sent. Buying goods 5 from object 812 with code 3 sends "buy 812 5 3".
void GameSession::SendTrade(bool buy, int32_t goodsId)
{
    SendCommandLine(Format("%s %d %d %d", buy ? "buy" : "sell", selectedId_, goodsId, tradeCode_).c_str());
}

void GameSession::RequestWho(int32_t page)
{
    // The page is kept here because HandleUserIdPage reads no page number from its message.
    who_.page = page;
    SendCommandLine(Format("who 0 %d %d", page, who_.filter).c_str());
}

// Only sends the request; friendIds_ and "is_friend" change in HandleFriendChange. Adding names
// the object by number and removing by its text id, but the object must be known in both cases,
// and the player itself is refused.
int GameSession::ChangeFriend(int32_t objectId, bool add)
{
    WorldObject* object = FindObject(objectId);
    if (!object || object == Player())
        return 0;
    if (add)
        return SendCommand(Format("addfriend %d", objectId).c_str());
    return SendCommand(("remfriend 0 " + object->GetString("id")).c_str());
}

// ---- world records ----

int GameSession::HandleRoomInfo()
{
    // The same room_ object serves for each new room, so old contents and exits go first. Its
    // "object" id must be set before exits and objects arrive, as HandleRoomExits and
    // HandleObjectInfo compare with it.
    room_.DetachContents();
    room_.ClearExits();
    room_.SetInt("object", MsgInt("R"));
    room_.SetString("name", MsgText("N"));
    room_.SetString("id", MsgText("I"));
    room_.SetInt("is_fightroom", MsgInt("F"));
    if (Character* player = Player()) {
        // The player goes into the emptied room before the scene hooks run. A negative hp becomes
        // 1, and team stays -1 until a status record sets it.
        player->MoveTo(&room_);
        if (player->GetInt("hp") < 0)
            player->SetInt("hp", 1);
        player->SetInt("team", -1);
        const int32_t fight = RoomFightFlag();
        EnterScene(room_.GetString("name").c_str(), room_.GetString("id").c_str(), MsgText("D").c_str(), fight);
        OnObjectEnteredRoom(player, 1, fight);
    }
    SweepExpiredObjects();
    return 1;
}

void GameSession::SweepExpiredObjects()
{
    // Ids are collected first because DestroyObject may change objects_, which could break a walk
    // in progress. Objects with "is_user" set are kept even when expired.
    std::vector<int32_t> expired;
    for (const auto& [id, object] : objects_) {
        if (object->GetInt("is_user") == 0 && object->IsExpired())
            expired.push_back(id);
    }
    for (int32_t id : expired)
        DestroyObject(id);
}

// Announces an object before its name and other details are known. "wait_download" is set before
// HandleObjectStatus runs on the same message, which keeps that method from reporting the object
// as entering; HandleObjectDetails reports it later and removes the mark. The result is that of
// HandleObjectStatus, so it is 0 for an object that is no Character.
int GameSession::HandleObjectInfo()
{
    const int32_t containerId = MsgInt("E");
    WorldObject* container = containerId == room_.GetInt("object") ? &room_ : FindObject(containerId);
    WorldObject* object = GetOrCreateObject(MsgInt("T"), MsgInt("i") != 0, container);
    if (!object)
        return 0;
    object->SetInt("is_user", MsgInt("u"));
    object->SetInt("equipped", 0);
    object->SetInt("team", -1);
    object->SetInt("wait_download", 1);
    return HandleObjectStatus();
}

int GameSession::HandleObjectRemoved()
{
    WorldObject* object = FindObject(MsgInt("T"));
    if (!object)
        return 0;
    WorldObject* container = object->Owner();
    // The message counts only when it names the object's present container, so a late removal
    // cannot take the object out of a place it has since moved to.
    if (!container || container->GetInt("object") != MsgInt("E"))
        return 0;
    object->MoveTo(nullptr);
    if (container == &room_)
        OnObjectLeftRoom(object, IsCharacterFlag(object), RoomFightFlag());
    else if (container == Player())
        OnItemLeftPlayer(object);
    else
        OnObjectLeftContainer(object, container);
    return 1;
}

int GameSession::HandleObjectDetails()
{
    WorldObject* object = FindObject(MsgInt("O"));
    if (!object)
        return 0;
    // "is_box" still has its earlier value here, as the new one is stored further down; an object
    // known as a box loses its contents on each new description.
    if (object->GetInt("is_box") != 0)
        object->DetachContents();
    object->SetString("name", MsgText("N"));
    object->SetString("id", MsgText("I"));
    object->SetInt("icon", MsgInt("P"));
    object->SetInt("can_get", MsgInt("g"));
    object->SetInt("can_use", MsgInt("f"));
    object->SetInt("can_equip", MsgInt("w"));
    object->SetInt("is_hiden", MsgInt("h"));
    object->SetInt("logo", MsgInt("lo"));
    object->SetInt("update", MsgInt("U"));
    object->SetOwnEncumbrance(MsgInt("W"));
    // Characters and items use some keys differently: "dr" is stored as "map/dir" for one and
    // "duration" for the other, so the type must be settled before they are read.
    if (dynamic_cast<Character*>(object)) {
        object->SetInt("is_vendor", MsgInt("v"));
        object->SetInt("is_banker", MsgInt("b"));
        object->SetInt("master", MsgInt("m"));
        object->SetString("title", MsgText("t"));
        object->SetInt("map/bx", MsgInt("bx"));
        object->SetInt("map/by", MsgInt("by"));
        object->SetInt("map/ex", MsgInt("ex"));
        object->SetInt("map/ey", MsgInt("ey"));
        object->SetInt("map/dir", MsgInt("dr"));
        object->SetInt("map/active", MsgInt("ac"));
    } else {
        object->SetInt("amount", MsgInt("a"));
        object->SetString("is_locked", MsgText("l"));
        object->SetInt("is_box", MsgInt("x"));
        object->SetInt("is_book", MsgInt("bk"));
        object->SetString("long", MsgText("L"));
        object->SetInt("value", MsgInt("va"));
        object->SetInt("max_duration", MsgInt("md"));
        object->SetInt("duration", MsgInt("dr"));
        object->SetInt("need_value", MsgInt("nv"));
        if (MsgInt("F") != 0) {
            object->SetString("team_a", MsgText("TA"));
            object->SetString("team_b", MsgText("TB"));
            object->SetInt("is_fightroom", 1);
        }
    }
    WorldObject* container = object->Owner();
    Character* player = Player();
    // The first details after HandleObjectInfo complete the arrival: the mark goes and an entered
    // or added hook runs. Later details find no mark and run a changed hook, but only for objects
    // in the room or carried by the player.
    if (object->GetInt("wait_download") != 0) {
        object->RemoveKey("wait_download");
        if (!container)
            return 1;
        if (container == &room_)
            OnObjectEnteredRoom(object, IsCharacterFlag(object), RoomFightFlag());
        else if (container == player)
            OnItemAddedToPlayer(object, player);
        else
            OnObjectAddedToContainer(object, container);
    } else if (container && container == &room_) {
        OnRoomObjectChanged(object, IsCharacterFlag(object), RoomFightFlag());
    } else if (container && container == player) {
        OnCarriedItemChanged(object, player);
    }
    return 1;
}

int GameSession::HandleLoginResult()
{
    if (MsgInt("F") != 0) {
        OnLoginRefused(MsgText("M").c_str());
        return 0;
    }
    const int32_t playerId = MsgInt("U");
    // This check comes before any state is changed, so an id that belongs to something else leaves
    // emotes, attributeSet and ManualReconnect as they were.
    WorldObject* known = FindObject(playerId);
    if (known && !dynamic_cast<Character*>(known))
        return 0;  // the player can only be a person

    // With ManualReconnect set, the emotes are left alone and the greeting is skipped; the flag is
    // reset below so that the next login counts as a normal one.
    if (!ManualReconnect)
        emotes_.clear();
    const int32_t running = MsgInt("R");
    const std::string version = MsgText("V");
    const std::string serverName = MsgText("M");
    // HandleCharacterInfo picks its attribute names by this, so it must be set before character
    // records come.
    attributeSet = MsgInt("S");
    if (!ManualReconnect) {
        // 90061 seconds give 1 day, 1 hour, 1 minute and 1 second; parts that are zero are left
        // out of the line.
        const int32_t days = running / 86400;
        const int32_t hours = (running % 86400) / 3600;
        const int32_t minutes = (running % 3600) / 60;
        const int32_t seconds = running % 60;
        std::string line = "【系统】" + serverName + "已经运行了";
        if (days)
            line += Format("%d天", days);
        if (hours)
            line += Format("%d小时", hours);
        if (minutes)
            line += Format("%d分钟", minutes);
        if (seconds)
            line += Format("%d秒", seconds);
        line += "。当前版本" + version + "。";
        PrintText(line.c_str());
        // The number is scaled by a tenth: "125" prints as 12.5.
        const double balance = std::atof(MsgText("l").c_str());
        PrintText(Format("【系统】您的计费卡余额%.1f。", balance * 0.1).c_str());
    } else {
        ManualReconnect = 0;
    }

    // The check above has shown that a known object is a Character, so static_cast holds; null
    // stays null and leads to creation.
    Character* player = static_cast<Character*>(known);
    if (!player) {
        player = dynamic_cast<Character*>(GetOrCreateObject(playerId, false, nullptr));
        friendIds_.push_back(playerId);
    }
    if (!player)
        return 0;
    // The player is set before the hooks and the move, so code that asks Player() already gets the
    // new one.
    SetPlayer(player);
    player->SetInt("grant", MsgInt("G"));
    OnLoginAccepted(player, player->GetInt("grant"));

    player->MoveTo(&room_);
    player->SetInt("team", -1);
    const int32_t fight = RoomFightFlag();
    EnterScene(room_.GetString("name").c_str(), room_.GetString("id").c_str(), "", fight);
    // A copy: a hook may move objects while the list is walked.
    const WorldObject::ContentList contents = room_.Contents();
    for (WorldObject* object : contents)
        OnObjectEnteredRoom(object, IsCharacterFlag(object), RoomFightFlag());
    return 1;
}

int GameSession::HandleObjectStatus()
{
    Character* object = dynamic_cast<Character*>(FindObject(MsgInt("T")));
    if (!object)
        return 0;
    // Old values are kept because the team and poison hooks run only when the new value differs.
    const int32_t oldTeam = object->GetInt("team");
    const int32_t oldPoison = object->GetInt("poison");
    object->SetInt("team", MsgInt("tea"));
    object->SetInt("status", MsgInt("sta"));
    object->SetInt("ap", MsgInt("ap"));
    object->SetString("disable", MsgText("dis"));
    object->SetInt("exercise", MsgInt("exe"));
    object->SetInt("meditate", MsgInt("med"));
    object->SetInt("poison", MsgInt("poi"));
    object->SetInt("net_dead", MsgInt("net"));
    object->SetInt("idle", MsgInt("idl"));
    object->SetInt("working", MsgInt("wor"));
    object->SetInt("work_hours", MsgInt("hrs"));
    object->SetInt("follow", MsgInt("fol"));
    if (object == Player()) {
        object->SetInt("hp", MsgInt("hp"));
        object->SetInt("mp", MsgInt("mp"));
        object->SetInt("eff_hp", MsgInt("eh"));
        object->SetInt("max_mp", MsgInt("mm"));
        object->SetInt("att", MsgInt("att"));
        object->SetInt("def", MsgInt("def"));
        object->SetInt("mp_factor", MsgInt("jl"));
    }
    const int32_t team = object->GetInt("team");
    // A team of -1 counts as out of the scene: going from -1 to 2 runs the entered hook and from 2
    // to -1 the left hook, without moving the object in the model. One still waiting for details
    // is skipped, since HandleObjectDetails will report it.
    if (team != oldTeam && object->GetInt("wait_download") == 0) {
        if (team == -1)
            OnObjectLeftRoom(object, 1, RoomFightFlag());
        else
            OnObjectEnteredRoom(object, 1, RoomFightFlag());
    }
    const std::string disable = object->GetString("disable");
    if (RoomFightFlag() != 0) {
        if (disable == "昏迷不醒")
            OnStatusChanged(object, 1, 1);
    } else {
        // The first state that applies wins, so a character that is unconscious and also working
        // gives 1. With none of them 0 is reported. A fight room reports only unconsciousness.
        int32_t kind = 0;
        if (disable == "昏迷不醒")
            kind = 1;
        else if (disable == "睡梦中")
            kind = 2;
        else if (object->GetInt("exercise"))
            kind = 3;
        else if (object->GetInt("meditate"))
            kind = 4;
        else if (object->GetInt("working"))
            kind = 5;
        else if (object->GetInt("follow"))
            kind = 6;
        OnStatusChanged(object, kind, 0);
    }
    const int32_t poison = object->GetInt("poison");
    // 7 is for poison that starts from 0, 8 for other changes, such as 5 to 0 or 5 to 3.
    if (poison != oldPoison)
        OnStatusChanged(object, oldPoison == 0 ? 7 : 8, RoomFightFlag());
    return 1;
}

// ---- character and skill records ----

int GameSession::HandleSkillData()
{
    Character* character = dynamic_cast<Character*>(FindObject(MsgInt("T")));
    if (!character)
        return 0;
    // The clear must come before this record's skill is stored, or it would wipe what was just
    // set.
    if (MsgInt("B") != 0)
        character->ClearSkillData();
    const std::string skill = MsgText("S");
    character->SetSkillLevel(skill, MsgInt("L"));
    character->SetLearned(skill, MsgInt("P"));
    const std::string mapped = MsgText("M");
    if (!mapped.empty())
        character->SetSkillMap(skill, mapped);
    if (MsgInt("K") != 0)
        character->CopyToPrepared(skill);
    // Queues a download request while the skill's description has not come. "E" sends what is
    // still queued before the hook runs, so a run of skill records shares few lines.
    GetSkill(skill.c_str(), true);
    if (MsgInt("E") != 0) {
        FlushBatch();
        OnSkillDataChanged(character);
    }
    return 1;
}

int GameSession::HandleEquipment()
{
    // Walks the pairs I<n> and E<n> from the index in "B" until an id is 0 or not known: with B at
    // 3 it reads I3, E3, I4, E4. The hook runs only where the value differs from the stored one,
    // so a repeated list causes no repeated calls.
    for (int64_t n = MsgInt("B");; ++n) {
        const int32_t id = MsgInt(IndexedKey('I', n));
        if (id == 0)
            break;
        const int32_t equipped = MsgInt(IndexedKey('E', n));
        WorldObject* object = FindObject(id);
        if (!object)
            break;
        if (object->GetInt("equipped") != equipped) {
            object->SetInt("equipped", equipped);
            OnEquipmentChanged(Player(), object, equipped);
        }
    }
    return 1;
}

int GameSession::HandleCharacterInfo()
{
    // key is the field in the message, property the name it is stored under. A null property marks
    // "H", whose name depends on attributeSet: "spi" when it is 1, "dex" otherwise.
    struct Attribute {
        const char* key;
        const char* property;
    };
    // The first rows are shared by both tables but for "H".
    static constexpr Attribute kShared[] = {
        {"v", "max_encumb"}, {"a", "age"},     {"b", "level"},    {"c", "repute"},  {"d", "combat_exp"},
        {"e", "hp"},         {"f", "mp"},      {"g", "max_hp"},   {"h", "max_mp"},  {"i", "eff_hp"},
        {"m", "pks"},        {"n", "mks"},     {"E", "str"},      {"F", "con"},     {"G", "int"},
        {"H", nullptr},      {"I", "att"},     {"J", "dam"},      {"K", "def"},     {"L", "arm"},
        {"exp", "exp"},      {"nex", "next_exp"}, {"sk", "sk_exp"},
    };
    static constexpr Attribute kExtended[] = {
        {"ke", "kee"},     {"ek", "eff_kee"},   {"mk", "max_kee"}, {"fo", "force"},    {"ef", "max_force"},
        {"ff", "force_factor"}, {"se", "sen"},  {"es", "eff_sen"}, {"ms", "max_sen"},  {"ma", "mana"},
        {"em", "max_mana"}, {"mf", "mana_factor"}, {"po", "pot"},  {"dx", "daoxing"},  {"be", "bel"},
    };

    const int32_t id = MsgInt("T");
    WorldObject* character = FindObject(id);
    if (!character)
        character = GetOrCreateObject(id, false, nullptr);
    if (!character)
        return 0;
    character->SetString("id", MsgText("o"));
    character->SetString("name", MsgText("p"));
    character->SetInt("icon", MsgInt("P"));
    character->SetString("gender", MsgText("q"));
    character->SetString("class", MsgText("r"));
    character->SetString("race", MsgText("s"));
    character->SetString("title", MsgText("t"));
    character->SetString("master", MsgText("master"));
    const bool extended = attributeSet == 1;
    for (const Attribute& a : kShared)
        character->SetInt(a.property ? a.property : (extended ? "spi" : "dex"), MsgInt(a.key));
    if (extended) {
        for (const Attribute& a : kExtended)
            character->SetInt(a.property, MsgInt(a.key));
    } else {
        for (int i = 0; i < 5; ++i) {
            const std::string key = IndexedKey('m', i);
            character->SetInt(key, MsgInt(key));
        }
    }
    OnCharacterChanged(Player());
    return 1;
}

int GameSession::HandleSkillInfo()
{
    Skill* skill = GetSkill(MsgText("S").c_str(), false);
    if (!skill)
        return 0;
    skill->SetString("name", MsgText("N"));
    skill->SetInt("icon", MsgInt("P"));
    // From now on GetSkill queues no further request for this skill.
    skill->SetInt("download", 1);
    skill->SetString("valid_enable", MsgText("E"));
    skill->SetInt("special", MsgInt("s"));
    skill->SetInt("force", MsgInt("F"));
    skill->SetInt("mana", MsgInt("X"));
    skill->SetInt("mp", MsgInt("R"));
    skill->SetInt("ap", MsgInt("A"));
    skill->SetInt("valid_cast", MsgInt("V"));
    skill->SetInt("target", MsgInt("T"));
    OnSkillChanged(skill);
    return 1;
}

// ---- further record kinds ----

int GameSession::HandleServerText()
{
    RouteText(MsgText("M").c_str());
    return 1;
}

int GameSession::HandleRoutedText()
{
    return HandleServerText();
}

int GameSession::HandleNotice()
{
    if (MsgInt("B") == 0)
        PrintText(MsgText("M").c_str());
    return 1;
}

int GameSession::HandleEmoteList()
{
    const std::string verb = MsgText("e");
    if (verb.empty())
        return 0;
    emotes_[verb] = verb;
    OnEmoteListChanged();
    return 1;
}

int GameSession::HandleFightAction()
{
    WorldObject* attacker = FindObject(MsgInt("A"));
    WorldObject* victim = FindObject(MsgInt("V"));
    if (!attacker || !victim)
        return 0;
    const int32_t damage = MsgInt("D");
    victim->SetInt("status", MsgInt("S"));
    // Only the player's hp is lowered here, and only by positive damage, as -1 and -2 are not
    // amounts but select hit kinds 1 and 2. A damage of 30 takes 30 hp and gives kind 0.
    if (victim == Player() && damage > 0)
        victim->AddInt("hp", -damage);
    attacker->SetInt("ap", MsgInt("ap"));
    const int32_t hitKind = damage == -1 ? 1 : damage == -2 ? 2 : 0;
    OnFightAction(attacker, victim, damage, hitKind, MsgText("M").c_str(), MsgText("T").c_str());
    return 1;
}

int GameSession::HandleRoomExits()
{
    const int32_t roomId = MsgInt("R");
    // Exits that name a room other than the present one are dropped, so late ones do not end up in
    // the wrong room.
    if (roomId == 0 || roomId != room_.GetInt("object"))
        return 0;
    RoomExit* exit = room_.AddExit(MsgText("D"), MsgText("N"), MsgText("A"));
    OnExitsChanged(exit);
    return 1;
}

int GameSession::HandleFriendChange()
{
    const int32_t userId = MsgInt("U");
    auto listed = std::find(friendIds_.begin(), friendIds_.end(), userId);
    if (MsgInt("O") != 0) {
        if (listed == friendIds_.end())
            friendIds_.push_back(userId);
        WorldObject* user = FindObject(userId);
        if (!user)
            user = GetOrCreateObject(userId, false, nullptr);
        if (!user)
            return 0;
        user->SetInt("is_friend", 1);
        // Asked for again on each such message until HandleUserRecord sets "downloaduser" to 1.
        if (user->GetInt("downloaduser") == 0)
            SendCommandLine(Format("downloaduser %d", userId).c_str());
        OnFriendChanged(user, 1);
    } else {
        if (listed != friendIds_.end())
            friendIds_.erase(listed);
        WorldObject* user = FindObject(userId);
        if (user)
            user->RemoveKey("is_friend");
        OnFriendChanged(user, 0);
    }
    return 1;
}

int GameSession::HandleGoodsList()
{
    // Clearing frees the old entries, so pointers from AddGoodsPair end here. New ones are read as
    // g<n>, n<n>, b<n> and a<n> from the index in "B" until g<n> is 0; an empty list still runs
    // the hook.
    ClearGoodsPairs();
    tradeCode_ = MsgInt("P");
    for (int64_t n = MsgInt("B");; ++n) {
        const int32_t id = MsgInt(IndexedKey('g', n));
        if (id == 0)
            break;
        GoodsEntry* entry = AddGoodsPair();
        entry->id = id;
        entry->name = MsgText(IndexedKey('n', n));
        entry->text = MsgText(IndexedKey('b', n));
        entry->amount = MsgInt(IndexedKey('a', n));
    }
    OnGoodsListChanged();
    return 1;
}

int GameSession::HandleTalkMenu()
{
    WorldObject* speaker = FindObject(MsgInt("N"));
    WorldObject* target = &room_;
    if (speaker && speaker == GetSelectedObject())
        target = speaker;
    // A menu can arrive over several messages. The first clears menu_, later ones add to it, and
    // "e" shows it and makes the next message start afresh. "b" restarts the numbering without
    // clearing entries.
    if (!talkMenuStarted_) {
        menu_.Clear();
        talkMenuStarted_ = true;
    }
    if (MsgInt("b") != 0)
        nextTalkEntry_ = 1;
    const std::string label = TextCodec::Cut(MsgText("s"), 511);
    if (!label.empty()) {
        const std::string command = TextCodec::Cut(MsgText("c"), 511);
        std::string sent;
        // Commands starting with "$" are kept as they are, others get the talk prefix. Label
        // "Hello" with command "ask" for object 77 as third entry gives "3，Hello" and "talk 77
        // ask". An empty command stays empty. The data value is 0 for commands starting with "$9"
        // and 1 for the rest.
        if (command.starts_with("$"))
            sent = command;
        else if (!command.empty())
            sent = Format("talk %d ", target->GetInt("object")) + command;
        menu_.Add(Format("%d，", nextTalkEntry_) + label, sent, sent.starts_with("$9") ? 0 : 1);
        ++nextTalkEntry_;
    }
    const std::string extra = TextCodec::Cut(MsgText("m"), 511);
    if (!extra.empty())
        menu_.AddExtra(extra, MsgText("n"));
    if (MsgInt("e") != 0) {
        ShowMenu(1);
        talkMenuStarted_ = false;
        nextTalkEntry_ = 1;
    }
    return 1;
}

int GameSession::HandleSpellList()
{
    Skill* skill = GetSkill(MsgText("S").c_str(), false);
    if (!skill)
        return 0;
    SkillSpell* spell = skill->GetOrAddSpell(MsgText("M"));
    spell->name = MsgText("N");
    spell->value1 = MsgInt("F");
    spell->value2 = MsgInt("M");
    spell->value3 = MsgInt("R");
    spell->value4 = MsgInt("A");
    spell->value5 = MsgInt("V");
    spell->value6 = MsgInt("T");
    return 1;
}

int GameSession::HandleTell()
{
    OnTell(MsgText("i").c_str(), MsgText("n").c_str(), MsgText("M").c_str());
    return 1;
}

int GameSession::HandleMapArea()
{
    WorldObject* object = FindObject(MsgInt("T"));
    if (!object)
        return 0;
    object->SetInt("map/bx", MsgInt("bx"));
    object->SetInt("map/by", MsgInt("by"));
    object->SetInt("map/ex", MsgInt("ex"));
    object->SetInt("map/ey", MsgInt("ey"));
    object->SetInt("map/ac", MsgInt("ac"));
    OnMapArea(object, object->GetInt("map/bx"), object->GetInt("map/by"), object->GetInt("map/ex"),
              object->GetInt("map/ey"), object->GetInt("map/ac"));
    return 1;
}

int GameSession::HandleUserIdPage()
{
    who_.total = MsgInt("n");
    int32_t stored = 0;
    // Reads i0, i1 and so on up to the page size or the first 0. Slots beyond count keep old
    // values, so readers must stop at count. Users without a record are asked for in a batch;
    // AddToBatch sends text as given, so each request brings its own first field, which
    // SendCommandLine would add by itself.
    for (int k = 0; k < kWhoPageSize; ++k) {
        const int32_t id = MsgInt(IndexedKey('i', k));
        if (id == 0)
            break;
        WorldObject* user = FindObject(id);
        if (!user)
            user = GetOrCreateObject(id, false, nullptr);
        if (user && user->GetInt("downloaduser") == 0)
            AddToBatch(Format("0 downloaduser %d", id).c_str());
        who_.ids[k] = id;
        stored = k + 1;
    }
    FlushBatch();
    who_.count = stored;
    OnUserListChanged();
    return 1;
}

int GameSession::HandleUserRecord()
{
    WorldObject* user = FindObject(MsgInt("U"));
    if (!user)
        return 0;
    user->SetString("user_name", MsgText("N"));
    user->SetString("user_id", MsgText("I"));
    user->SetString("user_title", MsgText("t"));
    user->SetString("rank", MsgText("r"));
    user->SetInt("is_user", 1);
    user->SetInt("downloaduser", 1);
    // An object that still has the id "mou ren" takes the id and name of its user record; one with
    // another id keeps its own.
    if (user->GetString("id") == "mou ren") {
        user->SetString("id", user->GetString("user_id"));
        user->SetString("name", user->GetString("user_name"));
    }
    OnUserRecord(user);
    return 1;
}

int GameSession::HandleMagicEffect()
{
    OnMagicEffect(FindObject(MsgInt("me")), FindObject(MsgInt("tar")), MsgInt("ani"), MsgInt("cas"));
    return 1;
}

int GameSession::HandleKind36()
{
    OnKind36Values(MsgInt("c"), MsgInt("l"), MsgInt("p"));
    return 1;
}

int GameSession::HandleKind38()
{
    OnKind38Value(MsgInt("Co"));
    return 1;
}

int GameSession::HandleTablePage()
{
    // 1 opens a table, 2 closes it, 3 does both in one message, and other values lie in between.
    // Rows are numbered on through tableRow_ across messages, and an opening message sets it back
    // to 0.
    const int32_t place = MsgInt("st");
    const bool first = place == 1 || place == 3;
    const bool last = place == 2 || place == 3;
    if (first) {
        table_.Clear();
        tableRow_ = 0;
        table_.SetInt("page", MsgInt("P"));
        table_.SetInt("total", MsgInt("R"));
    }
    ValueTree row;
    for (const auto& [key, value] : messageTree_.Strings()) {
        if (key == "C" || key == "st")
            continue;
        if (key == "T")
            table_.SetString("table", value);
        else
            row.SetString(key, value);
    }
    // Padding to three places makes text order match number order up to row 999: "  9" sorts
    // before " 10".
    table_.SetChild(Format("%3d", tableRow_), row);
    ++tableRow_;
    if (last)
        OnTableChanged();
    return 1;
}

}  // namespace kestrin
