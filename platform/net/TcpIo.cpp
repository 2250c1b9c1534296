/*
 * Socket calls that a time limit or another thread's cancel can end. Connecting, reading and
 * writing all go through Wait, which polls the socket together with the cancel token's descriptor.
 * The transfer loops then make one non-blocking call and go back to Wait if it moved too little.
 * Name lookup can't be polled, so ResolveIPv4Within runs it on a thread of its own and watches for
 * the result.
 */
#include "platform/net/TcpIo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/NetCancel.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as no limit. A deadline that has passed
// gives 0, which still lets poll report what is ready now.
int MsLeft(Clock::time_point deadline)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

// Waits for events on fd until the deadline (none: no limit).
TcpIo::Status Wait(int fd, short events, const Clock::time_point* deadline, const NetCancel* cancel)
{
    // poll skips negative descriptors, so without this check a bad fd would wait out the whole
    // limit, or forever when there is none.
    if (fd < 0)
        return TcpIo::Status::Error;
    for (;;) {
        if (cancel && cancel->IsCancelled())
            return TcpIo::Status::Cancelled;
        // Without a token, or when its pipe could not be made, the second entry is -1 and poll
        // skips it. A cancel is then noticed only before and after the poll.
        pollfd p[2] = {{fd, events, 0}, {cancel ? cancel->Fd() : -1, POLLIN, 0}};
        int timeout = deadline ? MsLeft(*deadline) : -1;
        int r = ::poll(p, 2, timeout);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return TcpIo::Status::Error;
        }
        // Looked at before the socket's own events, so a cancel wins even when data is ready too.
        if (cancel && (cancel->IsCancelled() || (p[1].revents & POLLIN)))
            return TcpIo::Status::Cancelled;
        if (r == 0)
            return TcpIo::Status::Timeout;
        if (p[0].revents & POLLNVAL)
            return TcpIo::Status::Error;
        // An error or hang-up also counts as Ok: the caller's next recv, send or SO_ERROR query
        // finds out what happened.
        if (p[0].revents)
            return TcpIo::Status::Ok;
    }
}

} // namespace

bool TcpIo::ParseIPv4(const std::string& dotted, in_addr* out)
{
    return ::inet_pton(AF_INET, dotted.c_str(), out) == 1;
}

// Blocks for as long as the system's resolver takes; a caller that needs a limit uses
// ResolveIPv4Within.
bool TcpIo::ResolveIPv4(const std::string& host, in_addr* out)
{
    if (host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) == 0 && res) {
        *out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
        ::freeaddrinfo(res);
        return true;
    }
    return ParseIPv4(host, out);
}

bool TcpIo::ResolveIPv4Within(const std::string& host, int timeoutMs, const NetCancel* cancel,
                              in_addr* out)
{
    // A dotted address needs no lookup, so it succeeds without a thread and even with a limit of
    // 0.
    if (ParseIPv4(host, out))
        return true;
    if (host.empty() || timeoutMs <= 0)
        return false;
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ok = false;
        in_addr address{};
    };
    // The detached thread can outlive this call after a timeout or cancel. It therefore shares
    // ownership of the Lookup and has its own copy of host, and touches neither out nor cancel.
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host] {
            in_addr address{};
            // The slow lookup runs before the lock is taken; holding the mutex here would keep the
            // waiting caller from giving up in time.
            bool ok = ResolveIPv4(host, &address);
            std::lock_guard<std::mutex> lock(lookup->mutex);
            lookup->ok = ok;
            lookup->address = address;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(lookup->mutex);
    // Short slices so a cancel is seen soon without a second wake-up channel.
    while (!lookup->finished) {
        if ((cancel && cancel->IsCancelled()) || Clock::now() >= deadline)
            return false;
        auto slice = std::min(deadline, Clock::now() + std::chrono::milliseconds(20));
        lookup->done.wait_until(lock, slice);
    }
    *out = lookup->address;
    return lookup->ok;
}

TcpIo::Status TcpIo::Connect(const in_addr& address, uint16_t port, int timeoutMs,
                             const NetCancel* cancel, int* fd)
{
    *fd = -1;
    // Non-blocking from the start, so that connect returns with EINPROGRESS and the waiting is
    // done in Wait, under the limit and the cancel.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return Status::NoSocket;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr = address;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Status st = Status::Ok;
    if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        if (errno != EINPROGRESS) {
            st = Status::Error;
        } else {
            st = Wait(s, POLLOUT, &deadline, cancel);
            if (st == Status::Ok) {
                int err = 0;
                socklen_t len = sizeof err;
                // A socket turns writable when the attempt has failed as well as when it has
                // succeeded; SO_ERROR tells the two apart.
                if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
                    st = Status::Error;
            }
        }
    }
    if (st != Status::Ok) {
        ::close(s);
        return st;
    }
    // The caller receives a blocking socket. The transfers in this class still don't hang on it,
    // as they pass MSG_DONTWAIT with each call.
    int flags = ::fcntl(s, F_GETFL);
    ::fcntl(s, F_SETFL, flags & ~O_NONBLOCK);
    *fd = s;
    return Status::Ok;
}

TcpIo::Status TcpIo::WaitReadable(int fd, int timeoutMs, const NetCancel* cancel)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    return Wait(fd, POLLIN, &deadline, cancel);
}

TcpIo::Status TcpIo::WaitWritable(int fd, int timeoutMs, const NetCancel* cancel)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    return Wait(fd, POLLOUT, &deadline, cancel);
}

TcpIo::Status TcpIo::ReadExact(int fd, void* buffer, std::size_t len, int timeoutMs,
                               const NetCancel* cancel, std::size_t* got)
{
    // One deadline covers the whole read: with a limit of 1000 ms, a first part that arrives after
    // 600 ms leaves about 400 ms for the rest.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto* p = static_cast<char*>(buffer);
    std::size_t have = 0;
    Status st = Status::Ok;
    while (have < len) {
        st = Wait(fd, POLLIN, &deadline, cancel);
        if (st != Status::Ok)
            break;
        // Readiness can be gone again by the time of this call. MSG_DONTWAIT then gives EAGAIN and
        // another turn of the loop, instead of a block that ignores the deadline.
        ssize_t n = ::recv(fd, p + have, len - have, MSG_DONTWAIT);
        if (n > 0) {
            have += static_cast<std::size_t>(n);
        } else if (n == 0) {
            st = Status::Closed;
            break;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            st = Status::Error;
            break;
        }
    }
    // Filled in on failure too, so a caller can use the part that came; Socks5Client reads the
    // failure code of a short reply this way.
    if (got)
        *got = have;
    return st;
}

TcpIo::Status TcpIo::WriteAll(int fd, const void* data, std::size_t len, int timeoutMs,
                              const NetCancel* cancel)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto* p = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < len) {
        Status st = Wait(fd, POLLOUT, &deadline, cancel);
        if (st != Status::Ok)
            return st;
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        ssize_t n = ::send(fd, p + sent, len - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return Status::Error;
    }
    return Status::Ok;
}

// Waits without a time limit and returns whatever has come, up to len. 0 means the peer closed the
// stream; -1 stands for a cancel as well as an error.
long TcpIo::Receive(int fd, void* buffer, std::size_t len, const NetCancel* cancel)
{
    for (;;) {
        if (Wait(fd, POLLIN, nullptr, cancel) != Status::Ok)
            return -1;
        ssize_t n = ::recv(fd, buffer, len, MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
    }
}

// Ends both directions but keeps the descriptor, so a thread waiting on it wakes up while the
// number can't yet be reused for another file. Close gives the number back.
void TcpIo::Shutdown(int fd)
{
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void TcpIo::Close(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

}  // namespace platform
