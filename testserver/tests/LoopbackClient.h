#pragma once
// A tiny blocking client for the tests: connect to 127.0.0.1, write bytes,
// read with a bounded wait.
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

class LoopbackClient {
public:
    explicit LoopbackClient(uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LoopbackClient() { Close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    bool Write(const std::string& bytes)
    {
        return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until n bytes have arrived, the peer closed, or the time ran out.
    std::string Read(std::size_t n, int timeoutMs = 2000)
    {
        std::string out;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n && !closed_ && ReadSome(out, end)) {
        }
        return out;
    }

    // Reads until the peer closes (true) or the time runs out (false).
    bool ReadToEnd(std::string& out, int timeoutMs = 2000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::size_t before = out.size();
            if (!ReadSome(out, end))
                return closed_;
            if (out.size() == before)
                return true;
        }
    }

    // Reads up to and including the next TAB.
    std::string ReadRecord(int timeoutMs = 2000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            auto tab = pending_.find('\t');
            if (tab != std::string::npos) {
                std::string r = pending_.substr(0, tab + 1);
                pending_.erase(0, tab + 1);
                return r;
            }
            if (!ReadSome(pending_, end) || closed_)
                return {};
        }
    }

    // True when nothing arrives within the time and the peer is still there.
    bool QuietFor(int ms)
    {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) == 0;
    }

private:
    // One read; false on time-out or error, true with nothing appended on EOF.
    bool ReadSome(std::string& out, std::chrono::steady_clock::time_point end)
    {
        if (fd_ < 0)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) != 1)
            return false;
        char buf[4096];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0)
            return false;
        if (n == 0) {
            closed_ = true;
            return true;
        }
        out.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    bool closed_ = false;
    std::string pending_;
};

}  // namespace testserver
