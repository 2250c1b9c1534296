/*
 * Runs one client connection: a background thread connects, directly or through a SOCKS5 proxy,
 * then receives until the connection ends. Framed records go into a ring and only their slot
 * numbers are posted; DeliverEvent unscrambles a record, hands it to OnMessage and frees the slot.
 * Outgoing text is scrambled, then sent singly or in batches. Each event carries its connection
 * number, so those of an earlier connection are dropped. socketMutex_ guards the closing and
 * end-of-thread state. The class also owns the world objects by id and the skills by name.
 */
#include "kestrin/session/connection/GameConnection.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <unistd.h>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/connection/FdLineSocket.h"
#include "kestrin/session/model/Item.h"
#include "platform/fs/PathResolver.h"
#include "platform/net/NetCancel.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/session/connection/SendLine.h"
#include "kestrin/session/model/Skill.h"
#include "platform/net/Socks5Client.h"
#include "platform/net/TcpIo.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/UiPoster.h"

namespace kestrin {
using namespace ::platform;

// A copy of the settings made by Connect, so the thread does not read members that a setter may be
// changing.
struct GameConnection::ThreadSettings {
    uint32_t number = 0;
    bool useProxy = false;
    std::string serverHost;
    int32_t serverPort = 0;
    std::string proxyHost;
    int32_t proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
    int connectTimeoutMs = 0;
    int proxyReplyMs = 0;
};

namespace {

void CopyOrEmpty(char* dst, std::size_t size, const char* src)
{
    TextCodec::CopyField(dst, size, src ? src : "");
}

const char* SocksMessage(int code)
{
    switch (code) {
    case 1: return "[SOCKS] General SOCKS server failure";
    case 2: return "[SOCKS] Connection not allowed by ruleset";
    case 3: return "[SOCKS] Network unreachable";
    case 4: return "[SOCKS] Host unreachable";
    case 5: return "[SOCKS] Connection refused";
    case 6: return "[SOCKS] TTL expired";
    case 7: return "[SOCKS] Command not supported";
    case 8: return "[SOCKS] Address type not supported";
    default: return "[SOCKS] Unknown SOCKS server failure";
    }
}

} // namespace

// The socket object refers to socket_ itself, so it follows each new connection without being
// rebuilt.
GameConnection::GameConnection()
    : scrambler_(ProtocolKey::FromProgramFolder()), ownSocket_(std::make_unique<FdLineSocket>(socket_))
{
}

// The thread works on members of this object, so it is cancelled and joined before they are
// destroyed.
GameConnection::~GameConnection()
{
    CloseSocket();
    EndConnectThread();
    DestroyAllObjects();
    ClearSkills();
}

// ---- virtual defaults ----

void GameConnection::OnSelectionChanged() {}
void GameConnection::PrintText(const char*) {}
int GameConnection::OnMessage(char*) { return 0; }
int GameConnection::HandleLocalCommand(const char*) { return 0; }
void GameConnection::OnDisconnected() { ClearConnected(); }
void GameConnection::OnConnected() { SetConnected(); }
int GameConnection::Startup() { return StartupSockets(); }

void GameConnection::Disconnect()
{
    DestroyAllObjects();
    ClearSkills();
    player_ = nullptr;
    friendIds_.clear();
    CloseSocket();
    EndConnectThread();
}

// ---- settings ----

int GameConnection::StartupSockets()
{
    // POSIX sockets need no start-up; sends use MSG_NOSIGNAL so a closed peer
    // never raises SIGPIPE.
    return 1;
}

// Takes effect at the next Connect, which copies these fields for its thread. A null proxyHost,
// not an empty one, selects the direct connection.
void GameConnection::SetConnectTarget(const char* serverHost, int32_t serverPort, const char* proxyHost,
                                      int32_t proxyPort, const char* proxyUser, const char* proxyPassword)
{
    CopyOrEmpty(serverHost_, kFieldSize, serverHost);
    serverPort_ = serverPort;
    if (proxyHost) {
        useProxy_ = 1;
        CopyOrEmpty(proxyHost_, kFieldSize, proxyHost);
        proxyPort_ = proxyPort;
        if (proxyUser) {
            CopyOrEmpty(proxyUser_, kFieldSize, proxyUser);
            CopyOrEmpty(proxyPassword_, kFieldSize, proxyPassword);
        }
    } else {
        useProxy_ = 0;
        proxyHost_[0] = '\0';
        proxyPort_ = 0;
        proxyUser_[0] = '\0';
        proxyPassword_[0] = '\0';
    }
}

void GameConnection::SetCredentials(const char* account, const char* password, const char* cardAccount,
                                    const char* cardPassword)
{
    CopyOrEmpty(account_, kFieldSize, account);
    CopyOrEmpty(password_, kFieldSize, password);
    CopyOrEmpty(cardAccount_, kFieldSize, cardAccount);
    CopyOrEmpty(cardPassword_, kFieldSize, cardPassword);
}

void GameConnection::SetNetTimeouts(int connectMs, int proxyReplyMs)
{
    connectTimeoutMs_ = connectMs;
    proxyReplyMs_ = proxyReplyMs;
}

// The name decides the scramble mode, so the mode is chosen again here. A null or empty name
// leaves the field cleared and the choice to the marker file.
void GameConnection::SetServerName(const char* name)
{
    std::memset(serverName_, 0, sizeof serverName_);
    if (name && *name)
        TextCodec::CopyField(serverName_, kFieldSize, name);
    ChooseScrambleMode();
}

// Compares raw bytes written as escapes, so the match does not depend on the encoding of this
// source file.
bool GameConnection::IsGraphicServerName(const char* text)
{
    if (!text || !*text)
        return false;
    std::string_view t(text);
    return t.find("\xCD\xBC\xCE\xC4\xB7\xFE") != std::string_view::npos              // GBK
           || t.find("\xE5\x9B\xBE\xE6\x96\x87\xE6\x9C\x8D") != std::string_view::npos // UTF-8
           || t.find("\xCD\xBC\xCF\xF1\xB7\xFE") != std::string_view::npos;            // GBK
}

void GameConnection::ChooseScrambleMode()
{
    bool graphic = IsGraphicServerName(serverName_);
    if (!graphic) {
        // Beside the program, like every other file of it, whatever the working folder.
        const std::string marker = PathResolver::Resolve(kForceGraphicFile);
        // Being able to open the marker is enough to force the graphic mode; its contents are not
        // read. An empty path counts as no marker.
        if (std::FILE* f = marker.empty() ? nullptr : std::fopen(marker.c_str(), "r")) {
            graphic = true;
            std::fclose(f);
        }
    }
    SetScrambleMode(graphic ? 1 : 0);
}

void GameConnection::SetProtocolKey(const ProtocolKey& key)
{
    scrambler_.SetKey(key);
}

// ---- scrambling ----

void GameConnection::Scramble(char* buffer) const
{
    if (!buffer)
        return;
    if (scrambleMode_)
        ScrambleGraphic(buffer);
    else
        ScrambleStandard(buffer);
}

void GameConnection::ScrambleStandard(char* buffer) const
{
    if (buffer)
        scrambler_.Standard(buffer);
}

void GameConnection::ScrambleGraphic(char* buffer) const
{
    if (buffer)
        scrambler_.Graphic(buffer);
}

// ---- receiving ----

void GameConnection::FeedBytes(const char* bytes, std::size_t count)
{
    framer_.Feed(bytes, count, [this](const char* record, int n) { QueueMessage(record, n); });
}

void GameConnection::QueueMessage(const char* bytes, int count)
{
    int slot = ring_.Put(bytes, count);
    // A negative slot means nothing was stored, so there is nothing to announce.
    if (slot >= 0)
        PostEvent(NetEvent::Message, threadNumber_, slot);
}

// Works in place in the ring slot. OnMessage must be done with the text when it returns, because
// DeliverEvent releases the slot next.
void GameConnection::OnReceived(char* text)
{
    Scramble(text);
    OnMessage(text);
}

// Splits "&key=value" pairs: "&id=5&name=ab" sets id to "5" and name to "ab". Null or empty text
// gives an empty tree and true; text without the leading '&' gives false. When a key or value is
// too long the result is false, but the pairs before it are already in the tree.
bool GameConnection::ParseMessage(const char* text, ValueTree& tree)
{
    constexpr std::size_t kKeyLimit = 80;
    constexpr std::size_t kValueLimit = 512;
    tree.Clear();
    if (!text || !*text)
        return true;
    if (*text != '&')
        return false;
    const char* p = text + 1;
    for (;;) {
        const char* key = p;
        while (*p && *p != '=') {
            ++p;
            // Checked after the step, so 79 bytes is the longest key accepted; the 80th fails
            // before a '=' is looked for. In the same way a value may have 511 bytes.
            if (static_cast<std::size_t>(p - key) >= kKeyLimit)
                return false;
        }
        if (!*p)
            return true; // an unfinished key is dropped
        std::string_view k(key, static_cast<std::size_t>(p - key));
        const char* value = ++p;
        // Only '&' ends a value, so it may contain '=': "&a=b=c" gives a the value "b=c".
        while (*p && *p != '&') {
            ++p;
            if (static_cast<std::size_t>(p - value) >= kValueLimit)
                return false;
        }
        tree.SetString(k, std::string_view(value, static_cast<std::size_t>(p - value)));
        if (!*p)
            return true;
        ++p;
    }
}

// ---- sending ----

bool GameConnection::SendLineOut(const char* text)
{
    return SendLine(sendOverride_ ? *sendOverride_ : *ownSocket_, text, 0);
}

// The TAB is added after scrambling, so it goes out unchanged as the end of the line. The two
// bytes beyond kCommandCut hold the TAB and the terminator.
int GameConnection::SendScrambled(const char* text)
{
    char line[kCommandCut + 2];
    TextCodec::CopyField(line, kCommandCut + 1, text ? text : "");
    Scramble(line);
    // Still the length of the text, since a byte that scrambling would turn into zero is left as
    // it was.
    std::size_t len = std::strlen(line);
    line[len] = '\t';
    line[len + 1] = '\0';
    return SendLineOut(line) ? 1 : 0;
}

// Unlike SendScrambled, adds no TAB after the text.
int GameConnection::SendLoginLine(const char* text)
{
    char line[kCommandCut + 1];
    TextCodec::CopyField(line, kCommandCut + 1, text ? text : "");
    Scramble(line);
    return SendLineOut(line) ? 1 : 0;
}

void GameConnection::AddToBatch(const char* text)
{
    if (!text)
        return;
    // A request longer than an empty batch can hold goes out on a line of its
    // own, so it is never split over two lines; the cut keeps it and its TAB
    // within one line.
    char request[kLineCut + 1];  // room for the TAB after a request cut to a whole line
    TextCodec::CopyField(request, kLineCut, text);
    Scramble(request);
    const int len = static_cast<int>(std::strlen(request));
    // Flushing before the request is added lets the earlier requests leave first and keeps this
    // one whole.
    if (len + batchCount_ > kBatchFlushAt)
        FlushBatch();
    // The left side counts the TAB, the right side leaves a byte for the terminator. If the batch
    // were 100 bytes, a request of 98 would fit and one of 99 would go out by itself.
    if (len + 1 > static_cast<int>(kBatchSize) - 1) {
        request[len] = '\t';
        request[len + 1] = '\0';
        SendLineOut(request);
        return;
    }
    std::memcpy(batch_ + batchCount_, request, static_cast<std::size_t>(len));
    batchCount_ += len;
    batch_[batchCount_++] = '\t';
    batch_[batchCount_] = '\0';
}

// Empties the batch whatever SendLineOut returns, so a line that failed is not kept for another
// try.
void GameConnection::FlushBatch()
{
    if (batchCount_ <= 0)
        return;
    batch_[batchCount_] = '\0';
    SendLineOut(batch_);
    batchCount_ = 0;
    batch_[0] = '\0';
}

// Each failure gives "none" instead of an empty string, so the login line keeps a word in the
// address position.
std::string GameConnection::LocalAddress()
{
    char host[256];
    if (::gethostname(host, sizeof host) != 0)
        return "none";
    // gethostname may leave a name that was cut short without a terminator.
    host[sizeof host - 1] = '\0';
    // Asked on the UI thread at login: a resolver that hangs must not hang the client.
    in_addr address{};
    if (!TcpIo::ResolveIPv4Within(host, kLocalLookupMs, nullptr, &address))
        return "none";
    char dotted[INET_ADDRSTRLEN] = "none";
    ::inet_ntop(AF_INET, &address, dotted, sizeof dotted);
    return dotted;
}

// The fields are told apart by position and single spaces. An empty one is not left out but shows
// as two spaces in a row.
int GameConnection::SendLogin()
{
    std::string text = "login " + LocalAddress() + " " + kVersionTag + " " + account_ + " " + password_ + " "
                       + cardAccount_ + " " + cardPassword_;
    return SendLoginLine(text.c_str());
}

int GameConnection::SendCommand(const char* text)
{
    if (!player_)
        return 0;
    // A nonzero result means the command was dealt with locally: nothing is sent and "idle" keeps
    // its value.
    if (HandleLocalCommand(text))
        return 1;
    player_->SetInt("idle", 0);
    return SendCommandLine(text);
}

// Puts the player's object id in front, or 0 without a player: for player 42, "look" goes out as
// "42 look".
int GameConnection::SendCommandLine(const char* text)
{
    int32_t id = player_ ? player_->GetInt("object") : 0;
    std::string line = std::to_string(id) + " " + (text ? text : "");
    return SendScrambled(line.c_str());
}

// ---- connecting ----

void GameConnection::Connect()
{
    if (ClientClosing)
        return;
    ChooseScrambleMode();
    PrintText(scrambleMode_ ? "$HIY【系统】图文线路已就绪$COM" : "$HIY【系统】标准线路已就绪$COM");
    // While a player exists, this call logs out instead. The quit line has to go before Disconnect
    // closes the socket, and no new connection is started; that takes another call.
    if (player_) {
        SendCommandLine("quit");
        Disconnect();
        player_ = nullptr;
        return;
    }
    // The old thread must be joined first: it still uses cancel_, which is replaced below, and
    // assigning to a joinable std::thread terminates the program.
    EndConnectThread();

    ThreadSettings s;
    // Raising the number makes DeliverEvent ignore events of the previous thread that are still
    // queued.
    s.number = ++connectionNumber_;
    s.useProxy = useProxy_ != 0;
    s.serverHost = serverHost_;
    s.serverPort = serverPort_;
    s.proxyHost = proxyHost_;
    s.proxyPort = proxyPort_;
    s.proxyUser = proxyUser_;
    s.proxyPassword = proxyPassword_;
    s.connectTimeoutMs = connectTimeoutMs_;
    s.proxyReplyMs = proxyReplyMs_;
    threadNumber_ = s.number;
    cancel_ = std::make_unique<NetCancel>();
    // CloseSocket stops the ring, so it has to run again before the new thread queues records.
    ring_.Resume();
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        // Cleared before the thread starts. Done later, it could overwrite the true set by a
        // thread that ended quickly, or let CloseSocket close a descriptor in use.
        threadDone_ = false;
    }
    try {
        connectThread_ = std::thread(&GameConnection::ConnectThreadProc, this, std::move(s));
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> lock(socketMutex_);
            // No thread exists to set this, so it is put back here.
            threadDone_ = true;
            lastConnectError_ = "Create Connect thread Failed";
        }
        PrintText("Create Connect thread Failed");
        return;
    }
    if (!ManualReconnect && !PreLoginRender)
        PrintText("【系统】正在连接服务器 $COM……");
}

// Returns a connected descriptor, or -1 with error filled in. The host is parsed as an address and
// not looked up, unlike in ConnectThroughProxy.
int GameConnection::ConnectDirect(const ThreadSettings& s, std::string& error)
{
    in_addr address{};
    if (!TcpIo::ParseIPv4(s.serverHost, &address)) {
        error = "connect() SOCKET_ERROR Error!";
        return -1;
    }
    int fd = -1;
    TcpIo::Status st = TcpIo::Connect(address, static_cast<uint16_t>(s.serverPort), s.connectTimeoutMs,
                                      cancel_.get(), &fd);
    if (st == TcpIo::Status::NoSocket)
        error = "socket() Error!";
    else if (st != TcpIo::Status::Ok)
        error = "connect() SOCKET_ERROR Error!";
    return fd;
}

// Returns a descriptor on which the proxy has already opened the way to the server, or -1 with
// error filled in. Both hosts are resolved before the proxy is contacted.
int GameConnection::ConnectThroughProxy(const ThreadSettings& s, std::string& error)
{
    in_addr proxy{}, server{};
    bool haveProxy = TcpIo::ResolveIPv4Within(s.proxyHost, s.connectTimeoutMs, cancel_.get(), &proxy);
    bool haveServer = haveProxy
                      && TcpIo::ResolveIPv4Within(s.serverHost, s.connectTimeoutMs, cancel_.get(), &server);
    int fd = -1;
    if (!haveProxy
        || TcpIo::Connect(proxy, static_cast<uint16_t>(s.proxyPort), s.connectTimeoutMs, cancel_.get(), &fd)
               != TcpIo::Status::Ok) {
        error = "[SOCKS] Connection refused!";
        return -1;
    }
    // A failed server lookup does not end the attempt here; the all-ones address is passed on and
    // the SOCKS step decides the outcome.
    if (!haveServer)
        server.s_addr = INADDR_NONE;
    int code = 0;
    using R = Socks5Client::Result;
    R r = Socks5Client::Connect(fd, server, static_cast<uint16_t>(s.serverPort), s.proxyUser, s.proxyPassword,
                                s.proxyReplyMs, cancel_.get(), &code);
    if (r == R::Ok)
        return fd;
    switch (r) {
    case R::MethodRejected: error = "[SOCKS] Authentication method incorrect"; break;
    case R::CredentialsTooLong: error = "[SOCKS] Authentication credentials too long"; break;
    case R::AuthFailed: error = "[SOCKS] Authorization failure"; break;
    // Results without a text of their own are described by the reply code. A code left at 0 gives
    // the unknown failure message.
    default: error = SocksMessage(code); break;
    }
    // The descriptor is owned here until it is returned, so a failed handshake must close it.
    TcpIo::Close(fd);
    return -1;
}

// Body of the connect thread. It publishes the outcome under the lock, then posts either Connected
// or ConnectFailed; Closed follows only after Connected. Received text is not interpreted here,
// only framed and queued.
void GameConnection::ConnectThreadProc(ThreadSettings s)
{
    std::string error;
    int fd = s.useProxy ? ConnectThroughProxy(s, error) : ConnectDirect(s, error);
    bool up;
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        // A cancel can arrive after the connect succeeded but before this lock. CloseSocket then
        // had no descriptor in socket_ to shut down, so the thread closes its own.
        if (fd >= 0 && cancel_->IsCancelled()) {
            TcpIo::Close(fd);
            fd = -1;
            error = "connect() SOCKET_ERROR Error!";
        }
        socket_ = fd;
        connectResult_ = fd >= 0 ? 1 : 0;
        lastConnectError_ = error;
        up = fd >= 0;
    }
    if (up) {
        PostEvent(NetEvent::Connected, s.number, 0);
        // Part of a record left from the last connection must not be joined to the first bytes of
        // this one.
        framer_.Reset();
        char buffer[1024];
        for (;;) {
            long n = TcpIo::Receive(fd, buffer, sizeof buffer, cancel_.get());
            if (n <= 0)
                break;
            FeedBytes(buffer, static_cast<std::size_t>(n));
        }
        PostEvent(NetEvent::Closed, s.number, 0);
    } else {
        PostEvent(NetEvent::ConnectFailed, s.number, 0);
    }
    {
        std::lock_guard<std::mutex> lock(socketMutex_);
        // Set after the last use of the descriptor, because from here on CloseSocket may close it
        // directly.
        threadDone_ = true;
    }
    threadDoneCv_.notify_all();
}

// Returns 0 when it shut a descriptor down and 1 when there was none. The cancel and the ring stop
// come before that test, so they also reach a connect still under way. Repeated calls are fine, as
// the exchange hands the descriptor out once.
int GameConnection::CloseSocket()
{
    std::lock_guard<std::mutex> lock(socketMutex_);
    if (cancel_)
        cancel_->Cancel();
    ring_.Stop();
    int fd = socket_.exchange(-1);
    if (fd < 0)
        return 1;
    // Shutdown ends the traffic but keeps the descriptor number taken.
    TcpIo::Shutdown(fd);
    // A running thread may still be inside a call on the descriptor; it is
    // closed once the thread has ended, so its number cannot be reused early.
    if (threadDone_)
        TcpIo::Close(fd);
    else
        deferredClose_ = fd;
    return 0;
}

void GameConnection::EndConnectThread()
{
    if (connectThread_.joinable()) {
        CloseSocket();
        {
            std::unique_lock<std::mutex> lock(socketMutex_);
            // Every wait of the thread, name lookups included, also watches
            // the cancel token, so it ends at once; the limit is a backstop.
            threadDoneCv_.wait_for(lock, std::chrono::milliseconds(kJoinWaitMs), [this] { return threadDone_; });
        }
        // The wait above has a limit, the join has none. The lock must be free by now, since the
        // thread needs it to set threadDone_.
        connectThread_.join();
    }
    std::lock_guard<std::mutex> lock(socketMutex_);
    // No thread uses the descriptor any more, so the close that CloseSocket put off happens now. 0
    // is a valid descriptor, so -1 stands for none.
    if (deferredClose_ >= 0) {
        TcpIo::Close(deferredClose_);
        deferredClose_ = -1;
    }
}

// The number takes the upper 32 bits, the event bits 16 to 31 and the slot the low 16. Number 2,
// event 1 and slot 5 pack to 0x0000000200010005. A slot must therefore stay below 65536.
void GameConnection::PostEvent(NetEvent event, uint32_t number, int slot)
{
    // Packed so the call fits std::function's own storage: no allocation per record.
    uint64_t packed = (static_cast<uint64_t>(number) << 32) | (static_cast<uint64_t>(static_cast<int>(event)) << 16)
                      | static_cast<uint16_t>(slot);
    bool posted = poster_ && poster_->Post([this, packed] {
        DeliverEvent(static_cast<NetEvent>((packed >> 16) & 0xFFFF), static_cast<uint32_t>(packed >> 32),
                     static_cast<int>(packed & 0xFFFF));
    });
    // DeliverEvent will not run for this record, so its slot is released here or it would stay
    // taken.
    if (!posted && event == NetEvent::Message)
        ring_.Release(slot);
}

void GameConnection::DeliverEvent(NetEvent event, uint32_t number, int slot)
{
    // A late event is ignored, but a record still occupies a slot that has to be given back.
    if (number != connectionNumber_) {
        if (event == NetEvent::Message)
            ring_.Release(slot);
        return;
    }
    switch (event) {
    case NetEvent::Message:
        OnReceived(ring_.Slot(slot));
        ring_.Release(slot);
        return;
    case NetEvent::Connected:
        // Requests batched before this connection must not go out on it.
        batchCount_ = 0;
        batch_[0] = '\0';
        // A handler, when set, replaces the virtual method instead of running beside it.
        if (netHandler_)
            netHandler_(event);
        else
            OnConnected();
        return;
    case NetEvent::ConnectFailed:
    case NetEvent::Closed:
        if (netHandler_)
            netHandler_(event);
        else
            OnDisconnected();
        return;
    }
}

// Returns a copy made under the lock, because the connect thread writes this string.
std::string GameConnection::LastConnectError() const
{
    std::lock_guard<std::mutex> lock(socketMutex_);
    return lastConnectError_;
}

// ---- registries ----

WorldObject* GameConnection::FindObject(int32_t id) const
{
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.get();
}

// isItem matters only for a new id; a known object keeps its type and is just moved if its
// container differs. The registry owns the object, so the returned pointer lasts until the object
// is destroyed.
WorldObject* GameConnection::GetOrCreateObject(int32_t id, bool isItem, WorldObject* container)
{
    if (WorldObject* o = FindObject(id)) {
        if (o->Owner() != container)
            o->MoveTo(container);
        return o;
    }
    std::unique_ptr<WorldObject> o;
    if (isItem)
        o = std::make_unique<Item>();
    else
        o = std::make_unique<Character>();
    WorldObject* raw = o.get();
    objects_[id] = std::move(o);
    raw->SetInt("object", id);
    raw->MoveTo(container);
    return raw;
}

void GameConnection::DestroyAllObjects()
{
    // Detach everything first: deleting an object touches its contents.
    for (auto& [id, o] : objects_)
        o->MoveTo(nullptr);
    objects_.clear();
    // player_ points into the registry and would dangle after the clear.
    player_ = nullptr;
}

void GameConnection::DestroyObject(int32_t id)
{
    auto it = objects_.find(id);
    if (it == objects_.end())
        return;
    if (it->second.get() == player_)
        player_ = nullptr;
    // The object leaves its container and lets go of its contents before it is deleted. The
    // contents keep their own registry entries and live on.
    it->second->MoveTo(nullptr);
    it->second->DetachContents();
    objects_.erase(it);
}

// Creates the skill when the name is new, so the result is not null; a null name counts as the
// empty one. With request set and "download" at 0, a name such as "sword" adds "0 downloadskill 0
// sword" to the batch, which leaves with a later flush. Nothing here changes "download", so each
// such call asks again until it is nonzero.
Skill* GameConnection::GetSkill(const char* name, bool request)
{
    std::string_view n = name ? std::string_view(name) : std::string_view();
    auto it = skills_.find(n);
    if (it == skills_.end())
        it = skills_.emplace(std::string(n), std::make_unique<Skill>()).first;
    Skill* skill = it->second.get();
    if (request && skill->GetInt("download") == 0) {
        std::string line = "0 downloadskill 0 ";
        line.append(n);
        AddToBatch(line.c_str());
    }
    return skill;
}

// Pointers handed out by GetSkill are invalid after this.
void GameConnection::ClearSkills()
{
    skills_.clear();
}

// The former selection becomes the target: choosing 7 after 5 gives target 5, and choosing 7 again
// makes both 7.
void GameConnection::SelectObject(int32_t id)
{
    targetId_ = selectedId_;
    selectedId_ = id;
    OnSelectionChanged();
}

// Returns the object only if it shares the player's container or, with carriedOrUser, is carried
// by the player or marked "is_user". The id is a reference to the stored member: an object that
// fails the test resets it to 0, while an id not in the registry stays as it is.
WorldObject* GameConnection::CheckedObject(int32_t& id, bool carriedOrUser)
{
    if (!player_ || id == 0)
        return nullptr;
    WorldObject* o = FindObject(id);
    if (!o)
        return nullptr;
    WorldObject* place = player_->Owner();
    // Without the test of place, a player in no container would match each object that has none.
    if ((place && o->Owner() == place)
        || (carriedOrUser && (o->Owner() == player_ || o->GetInt("is_user") != 0)))
        return o;
    id = 0;
    return nullptr;
}

WorldObject* GameConnection::GetSelectedObject()
{
    return CheckedObject(selectedId_, true);
}

WorldObject* GameConnection::GetTargetObject()
{
    return CheckedObject(targetId_, false);
}

// Searches objects in the room, carried by the player or marked "is_friend", and takes the first
// in map order whose "id" matches. Unlike SelectObject it leaves the target alone; without a match
// nothing changes.
WorldObject* GameConnection::SelectFriendById(const char* id)
{
    std::string_view wanted = id ? std::string_view(id) : std::string_view();
    for (auto& [key, o] : objects_) {
        bool near = o->Owner() == &room_ || (player_ && o->Owner() == player_);
        if (!near && o->GetInt("is_friend") == 0)
            continue;
        if (o->GetString("id") == wanted) {
            selectedId_ = o->GetInt("object");
            OnSelectionChanged();
            return o.get();
        }
    }
    return nullptr;
}

}  // namespace kestrin
