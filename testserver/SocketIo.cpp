/*
 * Wraps the POSIX socket calls needed to listen on loopback, send, wait and close. Failures come
 * back as return values, with a text where the caller passes a string for it. Waits go through
 * poll, and WaitReadable can also be ended through a second descriptor, which CloseGently uses to
 * cut its lingering short. No state is kept between calls: an open descriptor belongs to the
 * caller until CloseFd or CloseGently closes it.
 */
#include "testserver/SocketIo.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

int SocketIo::ListenLoopback(uint16_t port, std::string* error)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || ::listen(fd, 16) < 0) {
        // The text is built before close, which may overwrite errno.
        if (error)
            *error = "127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

uint16_t SocketIo::LocalPort(int fd)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) < 0)
        return 0;
    return ntohs(addr.sin_port);
}

namespace {

// Bytes written but not yet taken by the peer; -1 when it can't be told.
int Unacknowledged(int fd)
{
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

} // namespace

bool SocketIo::SendAll(int fd, std::string_view bytes, int stallMs, std::string* why)
{
    // The kernel wakes a blocked writer only once much of a full buffer has
    // drained, which a slow reader can take longer than any fixed limit to do;
    // so the wait is in short steps, and a step in which the peer took some
    // of what is queued counts as progress.
    constexpr int kStepMs = 50;
    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    int queued = Unacknowledged(fd);
    while (!bytes.empty()) {
        // MSG_DONTWAIT keeps send from blocking even on a blocking socket, so the stall limit
        // below stays in force; MSG_NOSIGNAL turns a broken connection into an error return.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            lastProgress = Clock::now();
            queued = Unacknowledged(fd);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            if (why)
                *why = n == 0 ? std::string("nothing was written") : std::strerror(errno);
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kStepMs) != 0)
            continue; // writable, broken or interrupted: the next send tells
        const int now = Unacknowledged(fd);
        // A drop from 9000 to 8000 queued bytes restarts the idle clock though nothing new could
        // be written; if the earlier reading failed, the first good one counts as progress too.
        if (now >= 0 && (queued < 0 || now < queued)) {
            lastProgress = Clock::now();
            queued = now;
            continue;
        }
        const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress).count();
        if (idle >= stallMs) {
            if (why)
                *why = "the peer took nothing for " + std::to_string(idle) + " ms";
            return false;
        }
    }
    return true;
}

int SocketIo::WaitReadable(int fd, int wakeFd, int timeoutMs)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    if (n == 0)
        return 0;
    // The wake descriptor is looked at first, so it wins when both are ready.
    if (wakeFd >= 0 && fds[1].revents)
        return -1;
    // A hang-up or error on fd also ends up here; the caller's next recv reports it.
    return 1;
}

void SocketIo::PrepareConnection(int fd)
{
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void SocketIo::CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void SocketIo::CloseGently(int fd, int wakeFd, int lingerMs)
{
    ::shutdown(fd, SHUT_WR);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(lingerMs);
    char buf[512];
    for (;;) {
        // The deadline is fixed, so a peer that keeps sending cannot stretch it: with 1000 ms and
        // data after 400, the next wait is at most 600. A negative rest must not reach poll, which
        // would then wait without limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0 || WaitReadable(fd, wakeFd, static_cast<int>(left)) != 1 || ::recv(fd, buf, sizeof buf, 0) <= 0)
            break;
    }
    ::close(fd);
}

}  // namespace testserver
