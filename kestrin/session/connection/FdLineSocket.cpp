/*
 * Sends without blocking on whichever descriptor the shared atomic holds at the call; Send gives 0
 * when the socket buffer is full and -1 on failure.
 */
#include "kestrin/session/connection/FdLineSocket.h"

#include <cerrno>
#include <sys/socket.h>

#include "platform/net/TcpIo.h"

namespace kestrin {
using namespace ::platform;

bool FdLineSocket::WaitWritable(int timeoutMs)
{
    return TcpIo::WaitWritable(fd_.load(), timeoutMs, nullptr) == TcpIo::Status::Ok;
}

long FdLineSocket::Send(const char* data, std::size_t len)
{
    // Loaded once, so the check and each retry use the same descriptor.
    int fd = fd_.load();
    if (fd < 0)
        return -1;
    long n;
    do {
        n = ::send(fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    return n;
}

}  // namespace kestrin
