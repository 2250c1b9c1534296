/*
 * Feeds server records into a real GameSession and keeps what comes out as plain strings that
 * tests can compare. Records enter through Feed, and the overridden hooks turn their arguments
 * into entries in calls, in the order they fire. Printed text goes to a separate list, and
 * outgoing bytes pass through a recording socket, from which Sent rebuilds readable lines. These
 * logs grow until Forget empties them, so a test sets up its world first, forgets, then feeds the
 * record it wants to check.
 */
#pragma once
// A window-less session that records every hook call and every line it
// sends, for the session tests.
#include <cstring>
#include <string>
#include <vector>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/connection/FdLineSocket.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/connection/LineSocket.h"
#include "kestrin/session/model/RoomExit.h"
#include "kestrin/session/model/Skill.h"
#include "kestrin/session/model/WorldObject.h"

namespace kestrin {

// Stands in for the socket the session writes to: with next set it forwards and records, without
// it it accepts everything at once.
class LineRecorder : public LineSocket {
public:
    bool WaitWritable(int timeoutMs) override { return next ? next->WaitWritable(timeoutMs) : true; }
    long Send(const char* data, std::size_t len) override
    {
        const long n = next ? next->Send(data, len) : static_cast<long>(len);
        // Records just the bytes the real socket took. If 4 of 10 are accepted, raw grows by 4, so
        // sending the other 6 later doesn't record anything twice. Zero and negative results leave
        // raw alone and go back to the caller unchanged.
        if (n > 0)
            raw.append(data, static_cast<std::size_t>(n));
        return n;
    }
    std::string raw;
    LineSocket* next = nullptr;  // the real socket behind, if any
};

// The base is built before the members, so the connection's own socket exists when wire_ receives
// it. The qualified name is needed because this class has a socket_ of its own that hides it.
class RecordingSession : public GameSession {
public:
    // Sends are recorded; talking to a real server they also go out on the
    // connection's socket.
    explicit RecordingSession(bool recordSends = true) : wire_(GameConnection::socket_)
    {
        if (!recordSends)
            socket_.next = &wire_;
        UseSendSocket(&socket_);
    }
    // Detaches the recorder before the members are destroyed; the base destructors run after that
    // and must not be left with a pointer to a dead socket_.
    ~RecordingSession() override { UseSendSocket(nullptr); }

    // Handles one descrambled record.
    int Feed(const std::string& record)
    {
        // OnMessage takes a writable, NUL-terminated char*, so it gets a private copy and the
        // caller's string stays intact.
        std::vector<char> buffer(record.begin(), record.end());
        buffer.push_back('\0');
        return OnMessage(buffer.data());
    }

    // Logs in as the player of that id and forgets what the login reported.
    Character* Login(int32_t id)
    {
        Feed("&C=18&U=" + std::to_string(id) + "&M=srv");
        Forget();
        return Player();
    }

    // The room 1 "Inn" with the player standing in it.
    Character* EnterInn(int32_t playerId = 100)
    {
        // The room record goes first so that the room is known when the login is handled. Login's
        // Forget then drops the calls of both records.
        Feed("&C=10&R=1&N=Inn&I=inn");
        return Login(playerId);
    }

    // Kind 11 puts a new object into the container, kind 17 (with any
    // further keys) describes it; returns the object.
    WorldObject* Introduce(int32_t id, int32_t container, bool item, const std::string& details = "")
    {
        // For id 7, container 100 and item true this feeds "&C=11&tea=-1&E=100&T=7&i=1", then
        // "&C=17&O=7&N=n7". The details are appended as they are, so they must begin with "&".
        // Nothing is forgotten here: the hook calls of both records stay in the log.
        const std::string ids = std::to_string(id);
        Feed("&C=11&tea=-1&E=" + std::to_string(container) + "&T=" + ids + "&i=" + (item ? "1" : "0"));
        Feed("&C=17&O=" + ids + "&N=n" + ids + details);
        return FindObject(id);
    }

    // Empties the logs only; the session's rooms, objects and player remain.
    void Forget()
    {
        calls.clear();
        printed.clear();
        socket_.raw.clear();
    }

    // The bytes sent so far, as they went out.
    const std::string& Wire() const { return socket_.raw; }

    // Every line sent so far, descrambled; the commands of a batch line are
    // joined by TAB.
    std::vector<std::string> Sent() const
    {
        // Cuts the raw bytes at each newline, then at TABs. From "A\tB\nC" comes one line holding
        // the descrambled A and B; C is left out until its newline has been sent.
        std::vector<std::string> lines;
        std::size_t start = 0;
        const std::string& raw = socket_.raw;
        for (std::size_t end; (end = raw.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = raw.substr(start, end - start);
            std::string out;
            std::size_t from = 0;
            while (from <= line.size()) {
                std::size_t tab = line.find('\t', from);
                std::string part = line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
                // Empty parts, as after a trailing TAB, add nothing, but a wholly empty line still
                // yields an empty string, so line counts match the wire.
                if (!part.empty()) {
                    std::vector<char> buffer(part.begin(), part.end());
                    buffer.push_back('\0');
                    // Each command is scrambled by itself, so the split comes first and Scramble,
                    // run again on a copy, gives back the text.
                    Scramble(buffer.data());
                    if (!out.empty())
                        out += '\t';
                    out += buffer.data();
                }
                if (tab == std::string::npos)
                    break;
                from = tab + 1;
            }
            lines.push_back(out);
        }
        return lines;
    }

    // Objects are logged by id, as "#7", so expected calls can be written without pointers; a null
    // object becomes "null".
    static std::string Id(const PropertySet* object)
    {
        return object ? "#" + std::to_string(object->GetInt("object")) : "null";
    }

    void PrintText(const char* text) override { printed.push_back(text ? text : ""); }
    void ShowMenu(int32_t placement) override { Log("ShowMenu", placement); }
    void OnKind38Value(int32_t value) override { Log("Kind38", value); }
    void OnTableChanged() override { Log("TableChanged"); }
    void OnKind36Values(int32_t c, int32_t l, int32_t p) override { Log("Kind36", c, l, p); }
    void OnMagicEffect(WorldObject* caster, WorldObject* target, int32_t animation, int32_t kind) override
    {
        Log("MagicEffect", Id(caster), Id(target), animation, kind);
    }
    void OnUserRecord(WorldObject* user) override { Log("UserRecord", Id(user)); }
    void OnGoodsListChanged() override { Log("GoodsListChanged"); }
    void OnUserListChanged() override { Log("UserListChanged"); }
    void OnMapArea(WorldObject* object, int32_t bx, int32_t by, int32_t ex, int32_t ey, int32_t ac) override
    {
        Log("MapArea", Id(object), bx, by, ex, ey, ac);
    }
    void OnTell(const char* id, const char* name, const char* text) override
    {
        // Logged before the base runs, so anything the base handler causes appears after this
        // entry.
        Log("Tell", id, name, text);
        GameSession::OnTell(id, name, text);
    }
    void OnStatusChanged(WorldObject* object, int32_t kind, int32_t value) override
    {
        Log("Status", Id(object), kind, value);
    }
    void OnFriendChanged(WorldObject* user, int32_t added) override { Log("FriendChanged", Id(user), added); }
    void OnExitsChanged(RoomExit* exit) override { Log("ExitsChanged", exit->GetString("id")); }
    void OnFightAction(WorldObject* attacker, WorldObject* victim, int32_t damage, int32_t hitKind,
                       const char* text, const char* attackKind) override
    {
        Log("FightAction", Id(attacker), Id(victim), damage, hitKind, text, attackKind);
    }
    void RouteText(const char* text) override { Log("RouteText", text); }
    void OnLoginAccepted(Character* player, int32_t grant) override { Log("LoginAccepted", Id(player), grant); }
    void OnLoginRefused(const char* text) override { Log("LoginRefused", text); }
    void OnObjectAddedToContainer(WorldObject* object, WorldObject* container) override
    {
        Log("AddedToContainer", Id(object), Id(container));
    }
    void OnRoomObjectChanged(WorldObject* object, int32_t isCharacter, int32_t fight) override
    {
        Log("RoomObjectChanged", Id(object), isCharacter, fight);
    }
    void OnObjectEnteredRoom(WorldObject* object, int32_t isCharacter, int32_t fight) override
    {
        Log("EnteredRoom", Id(object), isCharacter, fight);
    }
    void OnObjectLeftRoom(WorldObject* object, int32_t isCharacter, int32_t fight) override
    {
        Log("LeftRoom", Id(object), isCharacter, fight);
    }
    void OnObjectLeftContainer(WorldObject* object, WorldObject* container) override
    {
        Log("LeftContainer", Id(object), Id(container));
    }
    void OnItemLeftPlayer(WorldObject* object) override { Log("ItemLeftPlayer", Id(object)); }
    void OnCarriedItemChanged(WorldObject* object, Character* player) override
    {
        Log("CarriedItemChanged", Id(object), Id(player));
    }
    void OnItemAddedToPlayer(WorldObject* object, Character* player) override
    {
        Log("ItemAddedToPlayer", Id(object), Id(player));
    }
    void OnSkillChanged(Skill* skill) override { Log("SkillChanged", skill->GetString("name")); }
    void OnCharacterChanged(Character* player) override { Log("CharacterChanged", Id(player)); }
    void OnEquipmentChanged(Character* player, WorldObject* object, int32_t equipped) override
    {
        Log("EquipmentChanged", Id(player), Id(object), equipped);
    }
    void OnSkillDataChanged(Character* character) override { Log("SkillDataChanged", Id(character)); }
    void EnterScene(const char* name, const char* id, const char* arrival, int32_t fight) override
    {
        Log("EnterScene", name, id, arrival, fight);
    }
    void OnEmoteListChanged() override { Log("EmoteListChanged"); }

    std::vector<std::string> calls;
    std::vector<std::string> printed;

private:
    static std::string Arg(const std::string& s) { return s; }
    // A null pointer can't be made into a std::string, so it is logged as "(null)", distinct from
    // an empty text.
    static std::string Arg(const char* s) { return s ? s : "(null)"; }
    static std::string Arg(int32_t v) { return std::to_string(v); }

    // Builds one entry from the name and the arguments: "Status", "#7", 2 and 5 give
    // "Status(#7,2,5)", and no arguments give "GoodsListChanged()". Texts are neither quoted nor
    // escaped, so a comma inside one looks like a separator.
    template <class... Args>
    void Log(const char* name, const Args&... args)
    {
        std::string entry = name;
        entry += '(';
        bool first = true;
        ((entry += (first ? "" : ","), entry += Arg(args), first = false), ...);
        entry += ')';
        calls.push_back(entry);
    }

    FdLineSocket wire_;
    LineRecorder socket_;
};

}  // namespace kestrin
