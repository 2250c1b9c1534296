/*
 * Keeps the connection to the game server, direct or through a SOCKS5 proxy. ConnectTo runs the
 * name lookup, the connect and the proxy handshake against one shared time limit, then has the
 * owner watch the descriptor. After that OnReceive passes incoming bytes to Stream, and SendLine
 * scrambles and writes outgoing lines. A failed connect and a lost connection both end in OnClose,
 * which has the owner start the reconnect timer. The descriptor is set, closed and used for
 * sending lines under sendMutex_.
 */
#include "pellor/core/connection/ServerSocket.h"

#include "pellor/core/stream/ScrambleBuffer.h"
#include "pellor/core/connection/ServerSocketHost.h"
#include "platform/net/TcpIo.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellor {
using namespace ::platform;

namespace {

constexpr int kSendLimitMs = 5000;
constexpr int kLocalAddressLimitMs = 2000;

int64_t SteadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool LookupWithin(const std::string& host, int limitMs, in_addr* out)
{
    return TcpIo::ResolveIPv4Within(host, limitMs, nullptr, out);
}

// Gives the IPv4 address this machine's own name resolves to, for use in the login line. Any
// failure gives an empty string, and the lookup may hold up the constructor for up to 2 seconds.
std::string FindLocalAddress()
{
    char name[256] = {};
    // One byte less than the buffer is offered: a name that is cut short may come without a zero
    // byte, and the last byte of the cleared buffer then ends it.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    in_addr address{};
    if (!LookupWithin(name, kLocalAddressLimitMs, &address))
        return {};
    char dotted[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, dotted, sizeof dotted) ? dotted : std::string();
}

// A limit of 0 is what RemainingMs returns when the time is used up, so the step fails at once
// without touching the socket. ReadWithin does the same.
bool WriteWithin(int fd, const void* data, std::size_t len, int limitMs)
{
    return limitMs > 0 && TcpIo::WriteAll(fd, data, len, limitMs, nullptr) == TcpIo::Status::Ok;
}

bool ReadWithin(int fd, void* buffer, std::size_t len, int limitMs)
{
    return limitMs > 0 && TcpIo::ReadExact(fd, buffer, len, limitMs, nullptr) == TcpIo::Status::Ok;
}

} // namespace

// Without a counter of the caller's own, time comes from the steady clock in nanoseconds. The same
// table serves the incoming stream and, as key_, the lines sent.
ServerSocket::ServerSocket(ServerSocketHost* owner, RecordSink* records, const ProtocolKey::Bytes& table,
                           Counter counter)
    : Owner(owner), Stream(records, table), counter_(counter ? std::move(counter) : Counter(SteadyNanos)), key_(table)
{
    LocalAddress = FindLocalAddress();
    std::memset(ReceiveBuffer, 0, sizeof ReceiveBuffer);
}

ServerSocket::~ServerSocket()
{
    CloseSocket();
}

int64_t ServerSocket::Now() const
{
    return counter_();
}

void ServerSocket::SetProxy(const std::string& host, int32_t port, const std::string& user,
                            const std::string& password)
{
    ProxyHost = host;
    ProxyPort = port;
    ProxyUser = user;
    ProxyPassword = password;
    // An empty user name means the proxy is offered no login, even if a password is given.
    UseProxyAuth = user.empty() ? 0 : 1;
}

// Time left for the current connection attempt, or 0 when none is running.
int ServerSocket::RemainingMs() const
{
    if (ConnectStart == 0)
        return 0;
    const double elapsed = double(Now() - ConnectStart) * 1000.0 / double(kCounterFrequency);
    const double left = double(ConnectLimitMs) - elapsed;
    // Less than a millisecond is rounded up, so 0.4 ms gives 1: a result of 0 has to mean that the
    // time is over.
    return left <= 0 ? 0 : left < 1 ? 1 : static_cast<int>(left);
}

bool ServerSocket::Resolve(const std::string& host, in_addr* out)
{
    return LookupWithin(host, RemainingMs(), out);
}

// Can be called repeatedly: fd_ becomes -1 and later calls skip the system calls. The lock keeps
// the descriptor from being closed, and its number reused, while SendLine is writing; closing may
// therefore wait for a write to finish.
void ServerSocket::CloseSocket()
{
    std::lock_guard lock(sendMutex_);
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        fd_ = -1;
    }
    Closed = true;
}

bool ServerSocket::ConnectSocket(const in_addr& address, uint16_t port)
{
    const int limit = RemainingMs();
    if (limit <= 0) {
        lastError_ = kErrTimedOut;
        return false;
    }
    // The new descriptor stays local until the connect has succeeded, so SendLine cannot use it
    // halfway.
    int fd = -1;
    const TcpIo::Status st = TcpIo::Connect(address, port, limit, nullptr, &fd);
    if (st != TcpIo::Status::Ok) {
        // errno is read right after Connect, before another call can change it.
        lastError_ = st == TcpIo::Status::Timeout ? kErrTimedOut : ErrorFromErrno(errno);
        return false;
    }
    std::lock_guard lock(sendMutex_);
    fd_ = fd;
    return true;
}

// Drops the old connection and makes a new one, returning 1 on success and 0 on failure. It blocks
// the caller until then, and a failure has already started the reconnect timer through OnClose.
int ServerSocket::ConnectTo(const std::string& host, int32_t port)
{
    if (!Closed)
        CloseSocket();
    Owner->UnwatchSocket();
    // Bytes of a record cut off by the last loss must not prefix this stream.
    Stream.Reset();
    Closed = false;
    char line[512];
    std::snprintf(line, sizeof line, "【系统】正在连接服务器 %s:%u ……\n", host.c_str(), unsigned(port));
    Owner->PrintStatus(line);
    ConnectStart = Now();
    // 0 stands for "no attempt running" in RemainingMs, so a clock that reads exactly 0 is moved
    // on to 1.
    if (ConnectStart == 0)
        ConnectStart = 1;
    ConnectLimitMs = kConnectLimitMs;
    const int result = ConnectViaProxy(host, port, !ProxyHost.empty());
    // Ends the time limit on both outcomes; from here RemainingMs returns 0.
    ConnectStart = 0;
    if (!result) {
        OnClose(0);
        return 0;
    }
    {
        // O_NONBLOCK is added to the flags already set. The lock keeps fd_ from being closed
        // between the two calls.
        std::lock_guard lock(sendMutex_);
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    Closed = false;
    Owner->WatchSocket(fd_);
    return result;
}

int ServerSocket::ConnectViaProxy(const std::string& host, int32_t port, bool useProxy)
{
    // Checked before the cast to 16 bits, which would turn 65536 into port 0.
    if (port < 0 || port > 65535) {
        lastError_ = kErrInvalid;
        return 0;
    }
    // The server's name is resolved here even when a proxy is used; the proxy is given an IPv4
    // address, not a name.
    in_addr server{};
    if (!Resolve(host, &server)) {
        lastError_ = kErrInvalid;
        return 0;
    }
    if (!useProxy)
        return ConnectSocket(server, static_cast<uint16_t>(port)) ? 1 : 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr = server;
    return ProxyHandshake(address);
}

// Connects to the proxy and asks it to connect on to the server. On failure the socket may still
// be open; ConnectTo then closes it through OnClose.
int ServerSocket::ProxyHandshake(const sockaddr_in& server)
{
    in_addr proxy{};
    if (ProxyPort < 0 || ProxyPort > 65535 || !Resolve(ProxyHost, &proxy))
        return 0;
    if (!ConnectSocket(proxy, static_cast<uint16_t>(ProxyPort)))
        return 0;
    const int fd = fd_;

    // The greeting is the version 5, the number of methods and the methods: 2 for user name and
    // password, 0 for no login. With a user name both are offered and the proxy chooses.
    const unsigned char withUser[] = {0x05, 0x02, 0x02, 0x00};
    const unsigned char withoutUser[] = {0x05, 0x01, 0x00};
    const bool sent = UseProxyAuth ? WriteWithin(fd, withUser, sizeof withUser, RemainingMs())
                                   : WriteWithin(fd, withoutUser, sizeof withoutUser, RemainingMs());
    // Only the chosen method and the status decide; proxies differ in the
    // version bytes they echo.
    unsigned char reply[2];
    if (!sent || !ReadWithin(fd, reply, 2, RemainingMs()))
        return 0;
    if (reply[1] == 0x02) {
        // The one-byte length fields cannot carry longer names.
        if (!UseProxyAuth || ProxyUser.size() > 255 || ProxyPassword.size() > 255)
            return 0;
        // Version 1, then each name behind its length: user "ab" with password "xyz" becomes 1, 2,
        // "ab", 3, "xyz", eight bytes in all.
        std::string request;
        request += char(0x01);
        request += char(ProxyUser.size());
        request += ProxyUser;
        request += char(ProxyPassword.size());
        request += ProxyPassword;
        if (!WriteWithin(fd, request.data(), request.size(), RemainingMs()) ||
            !ReadWithin(fd, reply, 2, RemainingMs()) || reply[1] != 0)
            return 0;
    } else if (reply[1] != 0x00) {
        return 0;
    }

    // Version 5, command 1 for connect, a reserved byte and address type 1 for IPv4. The address
    // goes in bytes 4 to 7 and the port in bytes 8 and 9; both are already in network order and
    // are copied as they are.
    unsigned char connect[10] = {0x05, 0x01, 0x00, 0x01};
    std::memcpy(connect + 4, &server.sin_addr, 4);
    std::memcpy(connect + 8, &server.sin_port, 2);
    unsigned char head[4];
    if (!WriteWithin(fd, connect, sizeof connect, RemainingMs()) || !ReadWithin(fd, head, 4, RemainingMs()) ||
        head[1] != 0)
        return 0;
    // The bound address that follows has the length its type gives; reading
    // it whole keeps it out of the game stream.
    std::size_t rest = 0;
    // Each length includes the 2 bytes of the port: 6 for IPv4, 18 for IPv6, and the name's length
    // plus 2 for a name.
    if (head[3] == 0x01) {
        rest = 4 + 2;
    } else if (head[3] == 0x04) {
        rest = 16 + 2;
    } else if (head[3] == 0x03) {
        unsigned char nameLength = 0;
        if (!ReadWithin(fd, &nameLength, 1, RemainingMs()))
            return 0;
        rest = std::size_t(nameLength) + 2;
    } else {
        return 0;
    }
    // The longest case is a name of 255 bytes plus the port, 257 bytes, which fits.
    unsigned char bound[258];
    return ReadWithin(fd, bound, rest, RemainingMs()) ? 1 : 0;
}

// Returns the number of bytes written, 0 for an empty text and -1 on failure with lastError_ set.
// Lines that contain "tune" or begin with "0 " leave SendStamp as it was.
int ServerSocket::SendLine(const std::string& text)
{
    if (text.find("tune") == std::string::npos && text.compare(0, 2, "0 ") != 0)
        SendStamp = Now();
    if (text.empty())
        return 0;
    std::string buffer = text;
    // The ending is added before scrambling, so it is scrambled too, and it counts in the result:
    // "look" returns 6.
    buffer += "\t\n";
    ScrambleBuffer(buffer.data(), buffer.size(), key_);
    // Held for the whole write, so lines from two threads cannot mix in the stream. A write may
    // take up to 5 seconds, and CloseSocket waits that long as well.
    std::lock_guard lock(sendMutex_);
    if (fd_ < 0) {
        lastError_ = kErrNotConnected;
        return -1;
    }
    if (TcpIo::WriteAll(fd_, buffer.data(), buffer.size(), kSendLimitMs, nullptr) != TcpIo::Status::Ok) {
        // With errno at 0 there is no system error to report, so the failure counts as an aborted
        // connection.
        lastError_ = errno == 0 ? kErrConnAborted : ErrorFromErrno(errno);
        return -1;
    }
    return static_cast<int>(buffer.size());
}

int ServerSocket::SendLogin(const std::string& id, const std::string& password)
{
    std::string line = "login " + LocalAddress + " WG2.06 " + id + " " + password + "  \n";
    return SendLine(line);
}

int ServerSocket::SendLocate(int64_t ownId)
{
    // An id takes at most 20 characters and the rest 12, so 64 bytes are enough.
    char line[64];
    std::snprintf(line, sizeof line, "%lld loc 0 12 12", static_cast<long long>(ownId));
    return SendLine(line);
}

// Makes one read for each call and never blocks; whatever does not fit in the buffer stays in the
// socket for the next call.
void ServerSocket::OnReceive()
{
    int fd;
    {
        std::lock_guard lock(sendMutex_);
        // Only the number is copied under the lock. The lock must be free again before OnClose,
        // which takes it through CloseSocket.
        fd = fd_;
    }
    if (fd < 0)
        return;
    std::memset(ReceiveBuffer, 0, sizeof ReceiveBuffer);
    const ssize_t n = ::recv(fd, ReceiveBuffer, sizeof ReceiveBuffer, MSG_DONTWAIT);
    if (n > 0) {
        Stream.Feed(ReceiveBuffer, static_cast<int32_t>(n));
    } else if (n == 0) {
        // Reading 0 bytes means the server has closed its side. Errors that only say "nothing yet"
        // or "interrupted" keep the connection.
        OnClose(0);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        OnClose(-1);
    }
}

// Watching stops before the descriptor is closed, so the owner never watches a closed one. A
// reconnect timer still running is stopped before the new one starts, which leaves just one
// pending.
void ServerSocket::OnClose(int errorCode)
{
    Owner->UnwatchSocket();
    CloseSocket();
    Owner->PrintStatus("【系统】失去与服务器的连接。\n");
    Owner->ShowDisconnected();
    Owner->KillReconnectTimer();
    Owner->PrintStatus("【系统】十五秒后重新连接。\n");
    Owner->StartReconnectTimer(kReconnectDelayMs);
}

// Translates errno into the kErr codes that ErrorText knows. Other values pass through unchanged
// and get its general text, unless they happen to equal one of those codes.
int ServerSocket::ErrorFromErrno(int err)
{
    switch (err) {
    case EACCES: return kErrAccess;
    case EFAULT: return kErrFault;
    case EINVAL: return kErrInvalid;
    case EAGAIN: return kErrWouldBlock;
    case EINPROGRESS: return kErrInProgress;
    case EBADF:
    case ENOTSOCK: return kErrNotSocket;
    case EMSGSIZE: return kErrMsgSize;
    case EOPNOTSUPP: return kErrOpNotSupported;
    case ENETDOWN: return kErrNetDown;
    case ENETRESET: return kErrNetReset;
    case ECONNABORTED: return kErrConnAborted;
    case ECONNRESET: return kErrConnReset;
    case ENOBUFS: return kErrNoBuffers;
    case ENOTCONN: return kErrNotConnected;
    case EPIPE:
    case ESHUTDOWN: return kErrShutdown;
    case ETIMEDOUT: return kErrTimedOut;
    default: return err;
    }
}

std::string ServerSocket::ErrorText(int error)
{
    switch (error) {
    case kErrAccess: return "The requested address is a broadcast address, but the appropriate flag was not set.";
    case kErrFault: return "The lpBuf argument is not in a valid part of the user address space.";
    case kErrInvalid: return "The socket has not been bound with Bind.";
    case kErrWouldBlock: return "The socket is marked as nonblocking and the requested operation would block.";
    case kErrInProgress: return "A blocking Windows Sockets operation is in progress.";
    case kErrNotSocket: return "The descriptor is not a socket.";
    case kErrMsgSize:
        return "The socket is of type SOCK_DGRAM, and the datagram is larger than the maximum supported by the "
               "Windows Sockets implementation.";
    case kErrOpNotSupported: return "MSG_OOB was specified, but the socket is not of type SOCK_STREAM.";
    case kErrNetDown: return "The Windows Sockets implementation detected that the network subsystem failed";
    case kErrNetReset:
        return "The connection must be reset because the Windows Sockets implementation dropped it.";
    case kErrConnAborted: return "The virtual circuit was aborted due to timeout or other failure.";
    case kErrConnReset: return "The virtual circuit was reset by the remote side. ";
    case kErrNoBuffers: return "The Windows Sockets implementation reports a buffer deadlock.";
    case kErrNotConnected: return "The socket is not connected.";
    case kErrShutdown:
        return "The socket has been shut down; it is not possible to call Send on a socket after ShutDown has "
               "been invoked with nHow set to 1 or 2.";
    case kErrNotInitialised: return "A successful AfxSocketInit must occur before using this API";
    default: return "网络连接错误";
    }
}

}  // namespace pellor
