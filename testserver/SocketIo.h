#pragma once
// Small POSIX socket helpers shared by the stand-in servers.
#include <cstdint>
#include <string>
#include <string_view>

class SocketIo {
public:
    // Listening socket on 127.0.0.1:port (0: any free port); -1 and *error on failure.
    static int ListenLoopback(uint16_t port, std::string* error);
    static uint16_t LocalPort(int fd);
    // Writes every byte (no SIGPIPE; sends time out after a few seconds).
    static bool SendAll(int fd, std::string_view bytes);
    // Waits up to timeoutMs for fd to become readable; also wakes on wakeFd.
    // 1 readable, 0 time-out, -1 woken or error.
    static int WaitReadable(int fd, int wakeFd, int timeoutMs);
    static void PrepareConnection(int fd);   // no delay, send time-out
    static void CloseFd(int& fd);
    // Sends FIN, then reads and drops what the peer still sends for up to
    // lingerMs before closing, so unread input does not turn the close into
    // a reset that could swallow the last reply.
    static void CloseGently(int fd, int wakeFd, int lingerMs);
};
