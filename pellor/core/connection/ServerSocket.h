#pragma once
// The text client's connection to the game server: direct or through a SOCKS5
// proxy, the whole attempt (name lookups included) under one time limit; the
// login and command lines; received chunks go to the record stream. After a
// loss the owner's reconnect timer is armed. Plain C++: the owner watches the
// socket and calls OnReceive on its thread.
#include "platform/net/ProtocolKey.h"
#include "pellor/core/stream/RecordStream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include <netinet/in.h>

namespace pellor {
using namespace ::platform;

class RecordSink;
class ServerSocketHost;

class ServerSocket {
public:
    // Performance-counter stand-in: nanoseconds of a steady clock.
    using Counter = std::function<int64_t()>;
    static constexpr int64_t kCounterFrequency = 1000000000;
    static constexpr int kReceiveSize = 20480;
    static constexpr uint32_t kConnectLimitMs = 5000;
    static constexpr int kReconnectDelayMs = 15000;

    // WinSock error numbers the login failure box names.
    enum SocketError : int {
        kErrAccess = 10013,
        kErrFault = 10014,
        kErrInvalid = 10022,
        kErrWouldBlock = 10035,
        kErrInProgress = 10036,
        kErrNotSocket = 10038,
        kErrMsgSize = 10040,
        kErrOpNotSupported = 10045,
        kErrNetDown = 10050,
        kErrNetReset = 10052,
        kErrConnAborted = 10053,
        kErrConnReset = 10054,
        kErrNoBuffers = 10055,
        kErrNotConnected = 10057,
        kErrShutdown = 10058,
        kErrTimedOut = 10060,
        kErrNotInitialised = 10093,
    };

    ServerSocket(ServerSocketHost* owner, RecordSink* records, const ProtocolKey::Bytes& table,
                 Counter counter = {});
    virtual ~ServerSocket();
    ServerSocket(const ServerSocket&) = delete;
    ServerSocket& operator=(const ServerSocket&) = delete;

    void SetProxy(const std::string& host, int32_t port, const std::string& user, const std::string& password);

    // Non-zero on success; 0 when the attempt failed (already handled by OnClose).
    int ConnectTo(const std::string& host, int32_t port);
    int ConnectViaProxy(const std::string& host, int32_t port, bool useProxy);
    // 1 on success, 0 on failure; on a connected socket to the proxy.
    int ProxyHandshake(const sockaddr_in& server);

    // Bytes sent, 0 for an empty text, -1 on a send error (LastError says which).
    int SendLine(const std::string& text);
    // The login line carries the password: it goes to the wire only, never
    // to the console, the session log or a debug echo.
    int SendLogin(const std::string& id, const std::string& password);
    int SendLocate(int64_t ownId);

    // The watched socket became readable (data or a close).
    void OnReceive();
    void OnClose(int errorCode);

    int LastError() const { return lastError_.load(); }
    static int ErrorFromErrno(int err);
    // The text the login failure box shows for an error number (GBK).
    static std::string ErrorText(int error);
    int64_t Now() const;

    std::atomic<bool> Closed{true};
    std::atomic<int64_t> SendStamp{0};
    std::atomic<bool> StallCheckOn{false};
    std::string LocalAddress;
    ServerSocketHost* Owner;
    RecordStream Stream;
    char ReceiveBuffer[kReceiveSize];
    int64_t ConnectStart = 0;
    uint32_t ConnectLimitMs = kConnectLimitMs;
    std::string ProxyHost;
    int32_t ProxyPort = 0;
    std::string ProxyUser;
    std::string ProxyPassword;
    int32_t UseProxyAuth = 0;

private:
    // Milliseconds left of the current attempt; 0 when it is used up.
    int RemainingMs() const;
    bool Resolve(const std::string& host, in_addr* out);
    bool ConnectSocket(const in_addr& address, uint16_t port);
    void CloseSocket();

    Counter counter_;
    ProtocolKey::Bytes key_;
    std::mutex sendMutex_; // one line at a time on the wire; also guards fd_
    int fd_ = -1;
    std::atomic<int> lastError_{0};
};

}  // namespace pellor
