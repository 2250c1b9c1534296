#pragma once
// Listening sockets on 127.0.0.1 for tests that play the far end by hand.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace pellor {

// A listening socket on a free port of 127.0.0.1; -1 on failure.
inline int ListenLoopback(uint16_t* port)
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 4) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (s >= 0)
            ::close(s);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return s;
}

// A port of 127.0.0.1 where nothing listens (it did a moment ago).
inline uint16_t ClosedPort()
{
    uint16_t port = 0;
    int s = ListenLoopback(&port);
    if (s >= 0)
        ::close(s);
    return port;
}

}  // namespace pellor
