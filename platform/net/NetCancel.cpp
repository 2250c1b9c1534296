/*
 * Makes a cancel visible to poll: the first Cancel sets the flag, then writes one byte that nobody
 * here takes out, so the pipe stays readable.
 */
#include "platform/net/NetCancel.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

NetCancel::NetCancel()
{
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
        fds_[0] = fds_[1] = -1;
}

NetCancel::~NetCancel()
{
    for (int fd : fds_)
        if (fd >= 0)
            ::close(fd);
}

void NetCancel::Cancel()
{
    if (cancelled_.exchange(true))
        return;
    if (fds_[1] >= 0) {
        char b = 1;
        [[maybe_unused]] ssize_t n = ::write(fds_[1], &b, 1);
    }
}

}  // namespace platform
