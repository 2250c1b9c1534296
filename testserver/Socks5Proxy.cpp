/*
 * Plays the server side of a SOCKS5 handshake and then relays bytes to the requested target. The
 * accepting thread adds a session record and hands the socket to a worker, which runs Serve:
 * greeting, optional password check, CONNECT request, connection to the target, Relay. Serve
 * records what the client sent before it replies, so tests can follow progress through Sessions
 * and WaitForStage. Replies pass through Reply, which may shorten, split or withhold the one
 * chosen in the options. Session data is shared under the core's mutex, and changes to it are
 * announced on its condition variable.
 */
#include "testserver/Socks5Proxy.h"

#include "testserver/SocketIo.h"
#include "testserver/StandInCore.h"
#include "testserver/WorkerThreads.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testserver {

namespace {

// Limits one wait for input, not a whole message: ReadExact starts it anew after each chunk.
constexpr int kReadLimitMs = 10000;
constexpr int kConnectLimitMs = 3000;
constexpr int kSplitGapMs = 20;
constexpr int kLingerMs = 1000;

// Connects to host:port within the limit; -1 on failure.
int ConnectTarget(const sockaddr_in& addr)
{
    // Non-blocking, so that connect returns at once and the poll below can bound the wait.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) < 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    // A failed connect also makes the socket writable, so SO_ERROR has to tell success from
    // failure.
    if (::poll(&p, 1, kConnectLimitMs) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0 || err != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    SocketIo::PrepareConnection(fd);
    return fd;
}

} // namespace

struct Socks5Proxy::Impl : StandInCore {
    explicit Impl(Options o) : options(std::move(o)) {}

    Options options;
    WorkerThreads workers;  // touched by the accepting thread, then by Stop
    // Sessions are added and never removed, so an index stays valid for the life of the proxy.
    // References do not, since the vector may reallocate; that is why Update looks the session up
    // under the lock.
    std::vector<Session> sessions;
    std::vector<int> reached;  // per session: 0 none, 1 method, 2 auth, 3 connect

    void Accept(int fd);
    void Reap();
    int WakeFd() const { return acceptor.WakeFd(); }
    void Serve(int fd, std::size_t index);

    template <class F>
    void Update(std::size_t index, F change)
    {
        {
            // The lock is released before the notification, so a woken waiter can take it at once.
            std::lock_guard lock(mutex);
            change(sessions[index]);
        }
        changed.notify_all();
    }
    void Reach(std::size_t index, Stage stage)
    {
        {
            std::lock_guard lock(mutex);
            // Shifted by one so that 0 can mean no stage yet: Stage::Connect has the value 2 and
            // is stored as 3.
            reached[index] = static_cast<int>(stage) + 1;
        }
        changed.notify_all();
    }
    void Note(std::size_t index, const std::string& text) { log.Add("socks #" + std::to_string(index + 1) + " " + text); }

    bool ReadExact(int fd, std::size_t n, std::string& out);
    // Sends a reply in the configured shape when stage is the shaped one.
    // False when the session must end here.
    bool Reply(int fd, std::size_t index, Stage stage, const std::string& bytes);
    // A pause that a signal on WakeFd() cuts short; true when it was not cut short.
    bool Wait(int ms) { return SocketIo::WaitReadable(WakeFd(), -1, ms) == 0; }
    void Relay(int client, int target);
};

Socks5Proxy::Socks5Proxy() : Socks5Proxy(Options{}) {}

Socks5Proxy::Socks5Proxy(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Socks5Proxy::~Socks5Proxy()
{
    Stop();
}

bool Socks5Proxy::Start(std::string* error)
{
    Impl& d = *impl_;
    // The callbacks hold a plain reference to Impl. The destructor calls Stop, which ends the
    // accepting thread before impl_ is destroyed.
    return d.Open(d.options.port, d.options.logFile, d.options.logToStdout, [&d](int fd) { d.Accept(fd); },
                  [&d] { d.Reap(); }, "socks5 listening on 127.0.0.1:", error);
}

uint16_t Socks5Proxy::Port() const
{
    return impl_->StandInCore::Port();
}

void Socks5Proxy::Stop()
{
    Impl& d = *impl_;
    // The accepting thread has to end first: it is the one that adds workers, so afterwards
    // JoinAll has the list to itself. A second Stop finds nothing running and returns here.
    if (!d.BeginStop())
        return;
    d.workers.JoinAll();
}

std::vector<Socks5Proxy::Session> Socks5Proxy::Sessions() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->sessions;
}

bool Socks5Proxy::WaitForStage(int count, Stage stage, Millis timeout)
{
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    auto enough = [&] {
        int n = 0;
        for (int r : d.reached)
            n += r >= static_cast<int>(stage) + 1 ? 1 : 0;
        return n >= count;
    };
    // The second enough() gives the result, since the wait may also have ended because of
    // stopping.
    return d.changed.wait_for(lock, timeout, [&] { return enough() || d.stopping; }) && enough();
}

std::vector<std::string> Socks5Proxy::LogText() const
{
    return impl_->log.Entries();
}

void Socks5Proxy::Impl::Reap()
{
    workers.Reap();
}

void Socks5Proxy::Impl::Accept(int fd)
{
    std::size_t index;
    {
        // Both vectors grow under one lock, so the same index fits both, and the entry exists
        // before the worker that uses it starts.
        std::lock_guard lock(mutex);
        index = sessions.size();
        sessions.emplace_back();
        reached.push_back(0);
    }
    changed.notify_all();
    workers.Add([this, fd, index] { Serve(fd, index); });
}

bool Socks5Proxy::Impl::ReadExact(int fd, std::size_t n, std::string& out)
{
    // With n of 0, as for an empty user name, the result is an empty string and true, with no
    // wait.
    out.clear();
    while (out.size() < n) {
        if (SocketIo::WaitReadable(fd, WakeFd(), kReadLimitMs) != 1)
            return false;
        char buf[512];
        // Never asks for more than is still missing: bytes beyond n belong to the next message or
        // to the relayed stream.
        ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out.append(buf, static_cast<std::size_t>(got));
    }
    return true;
}

bool Socks5Proxy::Impl::Reply(int fd, std::size_t index, Stage stage, const std::string& bytes)
{
    Shape shape = stage == options.shapeStage ? options.shape : Shape::Whole;
    switch (shape) {
    case Shape::Whole:
        return SocketIo::SendAll(fd, bytes);
    case Shape::Short:
        // Half is rounded down but at least one byte: a 2-byte reply sends 1, a 10-byte one sends
        // 5. The result does not matter, as the session ends either way.
        SocketIo::SendAll(fd, bytes.substr(0, std::max<std::size_t>(1, bytes.size() / 2)));
        Note(index, "sent a short reply and closes");
        return false;
    case Shape::Split:
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The gap comes before each byte but the first, so a 10-byte reply takes at least nine
            // gaps, 180 ms in all.
            if (i > 0 && !Wait(kSplitGapMs))
                return false;
            if (!SocketIo::SendAll(fd, bytes.substr(i, 1)))
                return false;
        }
        return true;
    case Shape::Silent:
        Note(index, "stays silent");
        for (;;) {
            // No time limit here. Input is read and dropped, because a recv of 0 or less is what
            // shows that the client has left.
            int r = SocketIo::WaitReadable(fd, WakeFd(), -1);
            char buf[256];
            if (r < 0 || ::recv(fd, buf, sizeof buf, 0) <= 0)
                return false;
        }
    }
    return false;
}

void Socks5Proxy::Impl::Serve(int fd, std::size_t index)
{
    std::string in;
    // Each way out of Serve goes through this once; it closes fd, so nothing may use fd
    // afterwards.
    auto done = [&](const std::string& why) {
        Note(index, why);
        SocketIo::CloseGently(fd, WakeFd(), kLingerMs);
    };
    Note(index, "connected");

    if (!ReadExact(fd, 2, in) || in[0] != 5)
        return done("no SOCKS5 greeting");
    std::string methods;
    // The count is a byte from 0 to 255. Without the unsigned cast, a value such as 0xFF could
    // turn negative and become a huge size.
    if (!ReadExact(fd, static_cast<unsigned char>(in[1]), methods))
        return done("greeting cut short");
    // The data is stored before the stage is raised, so whoever WaitForStage wakes finds the
    // fields filled in.
    Update(index, [&](Session& s) { s.offeredMethods.assign(methods.begin(), methods.end()); });
    Reach(index, Stage::Method);

    if (options.method == Method::Refuse) {
        Reply(fd, index, Stage::Method, std::string("\x05\xFF", 2));
        return done("refused every method");
    }
    bool password = options.method == Method::Password;
    if (!Reply(fd, index, Stage::Method, std::string("\x05", 1) + (password ? '\x02' : '\x00')))
        return done("ends after the method reply");

    if (password) {
        std::string head, user, len, pass;
        // The order is that of the wire: version, name length, name, password length, password.
        // Each length must be read before the field it measures.
        bool ok = ReadExact(fd, 2, head) && ReadExact(fd, static_cast<unsigned char>(head[1]), user) &&
                  ReadExact(fd, 1, len) && ReadExact(fd, static_cast<unsigned char>(len[0]), pass);
        if (!ok)
            return done("credentials cut short");
        Update(index, [&](Session& s) {
            s.authTried = true;
            s.user = user;
            s.password = pass;
        });
        Reach(index, Stage::Auth);
        bool good = head[0] == 1 && user == options.user && pass == options.password;
        Note(index, "user '" + user + "' " + (good ? "accepted" : "rejected"));
        // Reply runs before good is tested, so a rejected client still gets its failure status
        // before the close.
        if (!Reply(fd, index, Stage::Auth, std::string("\x01", 1) + (good ? '\x00' : '\x01')) || !good)
            return done("ends after the authentication reply");
    }

    std::string req, addr, portBytes;
    if (!ReadExact(fd, 4, req) || req[0] != 5)
        return done("no CONNECT request");
    auto atyp = static_cast<unsigned char>(req[3]);
    bool ok = true;
    // Type 1 is a 4-byte IPv4 address, 3 a name after a length byte, 4 a 16-byte IPv6 address.
    // Another type has no known length, so no address is read for it, and the request is turned
    // down below.
    if (atyp == 1) {
        ok = ReadExact(fd, 4, addr);
    } else if (atyp == 3) {
        std::string len;
        ok = ReadExact(fd, 1, len) && ReadExact(fd, static_cast<unsigned char>(len[0]), addr);
    } else if (atyp == 4) {
        ok = ReadExact(fd, 16, addr);
    }
    ok = ok && ReadExact(fd, 2, portBytes);
    if (!ok)
        return done("CONNECT request cut short");
    // Big-endian: the bytes 01 BB give 1 * 256 + 187 = 443.
    uint16_t targetPort = static_cast<uint16_t>((static_cast<unsigned char>(portBytes[0]) << 8) |
                                                static_cast<unsigned char>(portBytes[1]));
    std::string host;
    if (atyp == 1) {
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, addr.data(), text, sizeof text);
        host = text;
    } else if (atyp == 3) {
        host = addr;
    }
    Update(index, [&](Session& s) {
        s.connectRequested = true;
        s.command = static_cast<uint8_t>(req[1]);
        s.addressType = atyp;
        s.host = host;
        s.port = targetPort;
    });
    Reach(index, Stage::Connect);
    Note(index, "CONNECT " + host + ":" + std::to_string(targetPort));

    auto answer = [&](uint8_t code, uint32_t boundAddr, uint16_t boundPort) {
        std::string r("\x05", 1);
        r += static_cast<char>(code);
        // The length must be given, since the literal starts with a zero byte and would otherwise
        // be taken as empty.
        r += std::string("\x00\x01", 2);
        for (int shift = 24; shift >= 0; shift -= 8)
            r += static_cast<char>((boundAddr >> shift) & 0xFF);
        r += static_cast<char>(boundPort >> 8);
        r += static_cast<char>(boundPort & 0xFF);
        return Reply(fd, index, Stage::Connect, r);
    };

    // A configured code wins over the checks. Otherwise 7 rejects a command other than CONNECT,
    // and 8 an address type other than IPv4 or name; a request wrong in both ways gets 7.
    uint8_t code = options.replyCode;
    if (code == 0 && req[1] != 1)
        code = 7;
    if (code == 0 && atyp != 1 && atyp != 3)
        code = 8;
    if (code != 0) {
        answer(code, 0, 0);
        return done("answered CONNECT with code " + std::to_string(code));
    }

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(targetPort);
    if (atyp == 1) {
        std::copy(addr.begin(), addr.end(), reinterpret_cast<char*>(&target.sin_addr));
    } else {
        addrinfo hints{};
        // The target is a sockaddr_in, so names are resolved to IPv4 only, and the first result is
        // used.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) {
            answer(4, 0, 0);
            return done("cannot resolve " + host);
        }
        target.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
        ::freeaddrinfo(res);
    }
    int up = ConnectTarget(target);
    if (up < 0) {
        answer(5, 0, 0);
        return done("target refused");
    }
    sockaddr_in bound{};
    socklen_t blen = sizeof bound;
    ::getsockname(up, reinterpret_cast<sockaddr*>(&bound), &blen);
    // done closes only the client's socket, so the target's has to be closed here.
    if (!answer(0, ntohl(bound.sin_addr.s_addr), ntohs(bound.sin_port))) {
        ::close(up);
        return done("ends after the CONNECT reply");
    }
    Update(index, [](Session& s) { s.relayed = true; });
    Relay(fd, up);
    ::close(up);
    done("relay ended");
}

void Socks5Proxy::Impl::Relay(int client, int target)
{
    char buf[8192];
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {target, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[2].revents)
            return;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents)
                continue;
            ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
            // 1 - i is the other end: what the client (0) sent goes to the target (1), and the
            // reverse. When either end closes or fails, relaying stops in both directions.
            if (n <= 0 || !SocketIo::SendAll(fds[1 - i].fd, std::string_view(buf, static_cast<std::size_t>(n))))
                return;
        }
    }
}

}  // namespace testserver
