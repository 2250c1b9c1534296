#pragma once
// One running copy's socket: it answers the requests of the other copies of
// this user and sends requests to them. Every connection carries one request
// and its answer; a peer whose user id is not ours is refused. A sender waits
// for its answer with a time limit and serves the requests that reach any
// endpoint of this process meanwhile, so two copies asking each other at
// once never deadlock. All of it runs on the thread that owns the endpoints.
#include "platform/ipc/IpcMessage.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

class IpcEndpoint {
public:
    using Handler = std::function<IpcAnswer(const IpcMessage&)>;
    // The user id of the process at the other end of a connected socket.
    using PeerUid = std::function<bool(int fd, uid_t* uid)>;

    static constexpr int kDefaultTimeoutMs = 10000;

    IpcEndpoint() = default;
    ~IpcEndpoint();
    IpcEndpoint(const IpcEndpoint&) = delete;
    IpcEndpoint& operator=(const IpcEndpoint&) = delete;

    // Listens in the folder, at a name of its own.
    bool Open(const std::string& folder, Handler handler, std::string* error);
    void Close();
    bool IsOpen() const { return listenFd_ >= 0; }
    const std::string& Path() const { return path_; }
    int ListenFd() const { return listenFd_; }

    // Answers every connection that is waiting; for the owner's socket notifier.
    void ServePending();

    // The answer of the copy at path, or nothing when it cannot be reached,
    // refuses us or does not answer in time.
    static std::optional<IpcAnswer> Send(const std::string& path, const IpcMessage& message,
                                         int timeoutMs = kDefaultTimeoutMs);
    // The sockets of every running copy in the folder, this one's too.
    static std::vector<std::string> List(const std::string& folder);

    // SO_PEERCRED in the program; tests pass a forged one.
    void SetPeerUid(PeerUid peerUid) { peerUid_ = std::move(peerUid); }
    static bool ReadPeerUid(int fd, uid_t* uid);
    // Connections refused by the user-id check.
    int Refused() const { return refused_; }

private:
    void ServeOne(int fd);
    static void ServeAllPending();

    std::string path_;
    int listenFd_ = -1;
    Handler handler_;
    PeerUid peerUid_ = &IpcEndpoint::ReadPeerUid;
    int refused_ = 0;
};
