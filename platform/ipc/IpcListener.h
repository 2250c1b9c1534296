#pragma once
// The reading side of one copy's socket. A thread of its own accepts the
// connections, checks the peer's user id and collects each request frame
// as its bytes come; only whole requests are handed to the owner's thread,
// which is told through ReadyFd. Answers go back the same way, so neither
// a silent peer nor one that stops half-way ever holds up the owner.
#include "platform/ipc/IpcMessage.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace platform {

class IpcListener {
public:
    // The user id of the process at the other end of a connected socket.
    using PeerUid = std::function<bool(int fd, uid_t* uid)>;

    // A whole request; fd is the connection its answer goes back on.
    struct Request {
        int fd = -1;
        IpcMessage message;
    };

    // How long a connection may take to send its request, or to take its answer.
    static constexpr int kRequestMs = 2000;
    // Connections read at once; more wait in the socket's backlog.
    static constexpr std::size_t kMaxConnections = 64;

    IpcListener() = default;
    ~IpcListener();
    IpcListener(const IpcListener&) = delete;
    IpcListener& operator=(const IpcListener&) = delete;

    // Takes over the listening socket (non-blocking).
    bool Start(int listenFd, PeerUid peerUid);
    // Ends the thread and closes every connection and the socket.
    void Stop();
    bool Running() const { return thread_.joinable(); }

    // Readable while whole requests wait.
    int ReadyFd() const { return readyFd_; }
    std::optional<Request> Take();
    // The answer is written by the thread and the connection then closed;
    // after Stop, as far as it goes at once.
    void Answer(int fd, std::vector<uint8_t> frame);

    void SetPeerUid(PeerUid peerUid);
    // Connections refused by the user-id check.
    int Refused() const { return refused_.load(); }

private:
    struct Connection;
    void Run();
    void Accept(std::vector<Connection>& connections);

    int listenFd_ = -1;
    int readyFd_ = -1;
    int wakeFd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> refused_{0};

    std::mutex lock_;
    PeerUid peerUid_;
    std::deque<Request> requests_;
    std::vector<std::pair<int, std::vector<uint8_t>>> answers_;
};

}  // namespace platform
