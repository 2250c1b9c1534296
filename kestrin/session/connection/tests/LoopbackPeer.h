#pragma once
// The far end of a test connection on 127.0.0.1: plain POSIX calls with
// bounded waits, independent of the code under test.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace kestrin {

class LoopbackPeer {
public:
    LoopbackPeer()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 8);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackPeer()
    {
        ::close(listen_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int Port() const { return port_; }

    // An accepted connection, or -1 when none came within the limit.
    int Accept(int timeoutMs = 3000)
    {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1)
            return -1;
        return ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    }

    // A port that nothing listens on.
    static int ClosedPort()
    {
        LoopbackPeer p;
        return p.Port();
    }

    // Up to n bytes; fewer when the limit passes or the stream ends.
    static std::string Read(int fd, std::size_t n, int timeoutMs = 3000)
    {
        std::string out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - std::chrono::steady_clock::now())
                                            .count());
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) != 1)
                break;
            char buf[4096];
            std::size_t want = n - out.size() < sizeof buf ? n - out.size() : sizeof buf;
            ssize_t got = ::recv(fd, buf, want, 0);
            if (got <= 0)
                break;
            out.append(buf, static_cast<std::size_t>(got));
        }
        return out;
    }

    // One line without its line feed; empty when none came within the limit.
    static std::string ReadLine(int fd, int timeoutMs = 3000)
    {
        std::string out;
        for (;;) {
            std::string c = Read(fd, 1, timeoutMs);
            if (c.empty())
                return {};
            if (c[0] == '\n')
                return out;
            out += c;
        }
    }

    // True when the other side closed within the limit.
    static bool WaitClosed(int fd, int timeoutMs = 3000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                char b;
                if (::recv(fd, &b, 1, 0) <= 0)
                    return true;
            }
        }
        return false;
    }

    static bool Send(int fd, const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int listen_ = -1;
    int port_ = 0;
};

}  // namespace kestrin
