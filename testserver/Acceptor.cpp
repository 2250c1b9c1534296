/*
 * Listens on loopback and hands each accepted connection to a callback on its own thread. Start
 * opens the listener and the wake pipe before it launches Loop; Stop writes to the pipe, joins the
 * thread and then closes the listener.
 */
#include "testserver/Acceptor.h"

#include "testserver/SocketIo.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {
constexpr int kTickMs = 500;
}

Acceptor::~Acceptor()
{
    Stop();
    SocketIo::CloseFd(wake_[0]);
    SocketIo::CloseFd(wake_[1]);
}

bool Acceptor::Start(uint16_t port, OnAccept onAccept, OnTick onTick, std::string* error)
{
    // Stop leaves the pipe open, so an Acceptor that has run cannot be started again.
    if (listenFd_ >= 0 || wake_[0] >= 0) {
        if (error)
            *error = "started before";
        return false;
    }
    listenFd_ = SocketIo::ListenLoopback(port, error);
    if (listenFd_ < 0)
        return false;
    if (::pipe2(wake_, O_CLOEXEC) < 0) {
        if (error)
            *error = "pipe failed";
        SocketIo::CloseFd(listenFd_);
        return false;
    }
    port_ = SocketIo::LocalPort(listenFd_);
    onAccept_ = std::move(onAccept);
    onTick_ = std::move(onTick);
    // Launched last, because Loop reads the callbacks without a lock.
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void Acceptor::Stop()
{
    if (wake_[1] >= 0) {
        char b = 1;
        (void)!::write(wake_[1], &b, 1);  // never drained
    }
    // The join comes before the close, as Loop may still be using the listener.
    if (thread_.joinable())
        thread_.join();
    SocketIo::CloseFd(listenFd_);
}

void Acceptor::Loop()
{
    for (;;) {
        int r = SocketIo::WaitReadable(listenFd_, wake_[0], kTickMs);
        // Runs before the result is looked at, so also on the last pass.
        if (onTick_)
            onTick_();
        if (r < 0)
            return;
        if (r == 0)
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        SocketIo::PrepareConnection(fd);
        onAccept_(fd);
    }
}

}  // namespace testserver
