#pragma once
// Small POSIX socket helpers shared by the stand-in servers.
#include <cstdint>
#include <string>
#include <string_view>

namespace testserver {

class SocketIo {
public:
    // Listening socket on 127.0.0.1:port (0: any free port); -1 and *error on failure.
    static int ListenLoopback(uint16_t port, std::string* error);
    static uint16_t LocalPort(int fd);
    // How long a send waits while the peer takes nothing at all: a client
    // whose reader is held up for seconds by a busy UI still gets every byte.
    static constexpr int kStallMs = 10000;
    // Writes every byte (no SIGPIPE). A peer that reads slowly is waited for
    // as long as it keeps taking bytes; one that takes nothing for stallMs,
    // or a broken connection, ends the send: false, with the reason in *why.
    static bool SendAll(int fd, std::string_view bytes, int stallMs = kStallMs, std::string* why = nullptr);
    // Waits up to timeoutMs for fd to become readable; also wakes on wakeFd.
    // 1 readable, 0 time-out, -1 woken or error.
    static int WaitReadable(int fd, int wakeFd, int timeoutMs);
    static void PrepareConnection(int fd);   // no delay
    static void CloseFd(int& fd);
    // Sends FIN, then reads and drops what the peer still sends for up to
    // lingerMs before closing, so unread input does not turn the close into
    // a reset that could swallow the last reply.
    static void CloseGently(int fd, int wakeFd, int lingerMs);
};

}  // namespace testserver
