#pragma once
// The link to the game server and the client's registries of the game world.
// Base of the session chain GameConnection -> GameSession -> UiSession.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kestrin/session/connection/LineScrambler.h"
#include "kestrin/session/connection/ReceiveRing.h"
#include "kestrin/session/connection/RecordFramer.h"
#include "kestrin/session/model/Room.h"
#include "kestrin/session/model/ValueTree.h"

namespace platform { class NetCancel; }
namespace platform { class UiPoster; }

namespace kestrin {
using namespace ::platform;

class Character;
class LineSocket;
class Skill;
class WorldObject;

class GameConnection {
public:
    // What the connection thread reports to the user-interface thread; the
    // values are those of the window messages the main window reacts to.
    enum class NetEvent : int {
        Connected = 0x464,
        ConnectFailed = 0x465,
        Message = 0x466,
        Closed = 0x467,
    };
    // Gets Connected, ConnectFailed and Closed of the current connection;
    // records are handled by the connection itself (OnReceived).
    using NetEventHandler = std::function<void(NetEvent)>;

    static constexpr std::size_t kFieldSize = 64;   // names, hosts, login strings
    static constexpr std::size_t kCommandCut = 510; // command and login text
    static constexpr std::size_t kLineCut = 1022;   // any line before its line feed
    static constexpr std::size_t kBatchSize = 512;
    static constexpr int kBatchFlushAt = 500;
    static constexpr int kJoinWaitMs = 3000;
    static constexpr int kLocalLookupMs = 2000;
    static constexpr const char* kVersionTag = "TG2.08";
    static constexpr const char* kForceGraphicFile = "force_tuwen_crypto";

    GameConnection();
    GameConnection(const GameConnection&) = delete;
    GameConnection& operator=(const GameConnection&) = delete;

    // Virtual operations, in slot order.
    virtual void OnSelectionChanged();
    virtual void PrintText(const char* text);
    virtual int OnMessage(char* text);
    virtual int HandleLocalCommand(const char* text);
    virtual void OnDisconnected();
    virtual void OnConnected();
    virtual int Startup();
    virtual void Disconnect();
    virtual ~GameConnection();

    // Connection
    int StartupSockets();
    void SetConnectTarget(const char* serverHost, int32_t serverPort, const char* proxyHost,
                          int32_t proxyPort, const char* proxyUser, const char* proxyPassword);
    void SetCredentials(const char* account, const char* password, const char* cardAccount,
                        const char* cardPassword);
    const char* Account() const { return account_; }
    void SetServerName(const char* name);
    void Connect();
    int CloseSocket();
    void SetConnected() { connected_ = 1; }
    void ClearConnected() { connected_ = 0; }
    bool IsConnected() const { return connected_ != 0; }

    // Where the connection thread's events go (the main window's queue).
    void SetUiPoster(UiPoster* poster) { poster_ = poster; }
    void SetNetEventHandler(NetEventHandler handler) { netHandler_ = std::move(handler); }
    // Time limits of the connection thread: the TCP connect, and each reply
    // of a SOCKS5 proxy.
    void SetNetTimeouts(int connectMs, int proxyReplyMs);
    // Sends go to this socket instead of the connection's own (none: back
    // to the connection's socket).
    void UseSendSocket(LineSocket* socket) { sendOverride_ = socket; }
    // Counts connects; events of an earlier connection are dropped.
    uint32_t ConnectionNumber() const { return connectionNumber_; }
    std::string LastConnectError() const;
    int ConnectResult() const { return connectResult_; }
    bool HasConnectThread() const { return connectThread_.joinable(); }

    // Wire protocol: receiving
    void FeedBytes(const char* bytes, std::size_t count);
    void QueueMessage(const char* bytes, int count);
    void OnReceived(char* text);
    static bool ParseMessage(const char* text, ValueTree& tree);
    bool ParseMessage(const char* text) { return ParseMessage(text, messageTree_); }

    // Wire protocol: scrambling
    void Scramble(char* buffer) const;
    void ScrambleStandard(char* buffer) const;
    void ScrambleGraphic(char* buffer) const;
    static bool IsGraphicServerName(const char* text);
    void ChooseScrambleMode();
    void SetScrambleMode(int flag) { scrambleMode_ = flag ? 1 : 0; }
    int ScrambleMode() const { return scrambleMode_; }
    const char* ServerName() const { return serverName_; }
    // Replaces the key read from the program folder.
    void SetProtocolKey(const ProtocolKey& key);

    // Wire protocol: sending
    int SendScrambled(const char* text);
    int SendLoginLine(const char* text);
    void AddToBatch(const char* text);
    void FlushBatch();
    int BatchCount() const { return batchCount_; }
    int SendLogin();
    int SendCommand(const char* text);
    int SendCommandLine(const char* text);
    // This machine's IPv4 address in dotted form, or "none".
    static std::string LocalAddress();

    // Registries
    Character* Player() const { return player_; }
    Room& CurrentRoom() { return room_; }
    const Room& CurrentRoom() const { return room_; }
    std::vector<int32_t>& FriendIds() { return friendIds_; }
    WorldObject* GetOrCreateObject(int32_t id, bool isItem, WorldObject* container);
    WorldObject* FindObject(int32_t id) const;
    void DestroyAllObjects();
    Skill* GetSkill(const char* name, bool request);
    void ClearSkills();
    void SelectObject(int32_t id);
    WorldObject* GetSelectedObject();
    WorldObject* GetTargetObject();
    WorldObject* SelectFriendById(const char* id);
    int32_t SelectedId() const { return selectedId_; }
    int32_t TargetId() const { return targetId_; }
    ValueTree& MessageTree() { return messageTree_; }

    using ObjectMap = std::unordered_map<int32_t, std::unique_ptr<WorldObject>>;
    using SkillMap = std::map<std::string, std::unique_ptr<Skill>, std::less<>>;
    const ObjectMap& Objects() const { return objects_; }
    const SkillMap& Skills() const { return skills_; }

    ReceiveRing& Ring() { return ring_; }

protected:
    // The player object must be registered in the objects (or none).
    void SetPlayer(Character* player) { player_ = player; }
    // Removes the object from the registry and deletes it; it is detached first.
    void DestroyObject(int32_t id);

    int32_t connected_ = 0;
    int32_t useProxy_ = 0;
    char serverHost_[kFieldSize] = {};
    int32_t serverPort_ = 0;
    char proxyHost_[kFieldSize] = {};
    int32_t proxyPort_ = 0;
    char proxyUser_[kFieldSize] = {};
    char proxyPassword_[kFieldSize] = {};
    char serverName_[kFieldSize] = {};
    std::atomic<int> socket_{-1};
    std::atomic<uint8_t> connectResult_{0};
    std::string lastConnectError_;
    char account_[kFieldSize] = {};
    char password_[kFieldSize] = {};
    char cardAccount_[kFieldSize] = {};
    char cardPassword_[kFieldSize] = {};
    char batch_[kBatchSize] = {};
    int32_t batchCount_ = 0;
    int32_t scrambleMode_ = 0;
    std::thread connectThread_;
    Character* player_ = nullptr;
    Room room_;
    int32_t selectedId_ = 0;
    int32_t targetId_ = 0;
    std::vector<int32_t> friendIds_;
    SkillMap skills_;
    ObjectMap objects_;
    ValueTree messageTree_;

private:
    struct ThreadSettings;
    void ConnectThreadProc(ThreadSettings settings);
    int ConnectDirect(const ThreadSettings& s, std::string& error);
    int ConnectThroughProxy(const ThreadSettings& s, std::string& error);
    void EndConnectThread();
    void PostEvent(NetEvent event, uint32_t number, int slot);
    void DeliverEvent(NetEvent event, uint32_t number, int slot);
    bool SendLineOut(const char* text);
    // The object under a selection id while it is still at hand; else the id is reset.
    WorldObject* CheckedObject(int32_t& id, bool carriedOrUser);

    ReceiveRing ring_;
    RecordFramer framer_;
    LineScrambler scrambler_;
    UiPoster* poster_ = nullptr;
    NetEventHandler netHandler_;
    LineSocket* sendOverride_ = nullptr;
    std::unique_ptr<NetCancel> cancel_;
    mutable std::mutex socketMutex_;
    std::condition_variable threadDoneCv_;
    bool threadDone_ = true;
    int deferredClose_ = -1;
    std::unique_ptr<LineSocket> ownSocket_;
    uint32_t connectionNumber_ = 0;
    uint32_t threadNumber_ = 0;
    int connectTimeoutMs_ = 15000;
    int proxyReplyMs_ = 10000;
};

}  // namespace kestrin
