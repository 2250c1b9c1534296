#pragma once
// The listening half of a stand-in server: a socket on 127.0.0.1, a thread
// that accepts, and a wake-up pipe that every wait of the server can watch
// so that stopping reaches all of them at once.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace testserver {

class Acceptor {
public:
    using OnAccept = std::function<void(int fd)>;  // takes ownership of fd
    using OnTick = std::function<void()>;          // after every wake-up, e.g. to reap

    Acceptor() = default;
    ~Acceptor();
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;

    bool Start(uint16_t port, OnAccept onAccept, OnTick onTick, std::string* error);
    uint16_t Port() const { return port_; }
    // Readable from Stop() on, until this object is destroyed.
    int WakeFd() const { return wake_[0]; }
    // Wakes every watcher, joins the accepting thread, closes the listener.
    void Stop();

private:
    void Loop();

    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    OnAccept onAccept_;
    OnTick onTick_;
    std::thread thread_;
};

}  // namespace testserver
