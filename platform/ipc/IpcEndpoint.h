#pragma once
// One running copy's socket: it answers the requests of the other copies of
// this user and sends requests to them. Every connection carries one request
// and its answer; a peer whose user id is not ours is refused. Requests are
// read off the owner's thread (IpcListener) and handled on it, whole. A
// sender waits for its answer with a time limit and serves the requests that
// reach the endpoints its thread opened meanwhile, so two copies asking each
// other at once never deadlock. Handlers run on the thread that opened the
// endpoint, whichever thread sends.
#include "platform/ipc/IpcListener.h"
#include "platform/ipc/IpcMessage.h"

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace platform {

class IpcEndpoint {
public:
    using Handler = std::function<IpcAnswer(const IpcMessage&)>;
    using PeerUid = IpcListener::PeerUid;

    static constexpr int kDefaultTimeoutMs = 10000;

    IpcEndpoint() = default;
    ~IpcEndpoint();
    IpcEndpoint(const IpcEndpoint&) = delete;
    IpcEndpoint& operator=(const IpcEndpoint&) = delete;

    // Listens in the folder, at a name of its own.
    bool Open(const std::string& folder, Handler handler, std::string* error);
    void Close();
    bool IsOpen() const { return listener_.Running(); }
    const std::string& Path() const { return path_; }
    // Readable while whole requests wait; for the owner's socket notifier.
    int ReadyFd() const { return listener_.ReadyFd(); }

    // Answers every whole request that waits; never waits for a peer.
    void ServePending();

    // The answer of the copy at path, or nothing when it cannot be reached,
    // refuses us or does not answer in time.
    static std::optional<IpcAnswer> Send(const std::string& path, const IpcMessage& message,
                                         int timeoutMs = kDefaultTimeoutMs);
    // The sockets of every running copy in the folder, this one's too.
    static std::vector<std::string> List(const std::string& folder);

    // SO_PEERCRED in the program; tests pass a forged one.
    void SetPeerUid(PeerUid peerUid);
    static bool ReadPeerUid(int fd, uid_t* uid);
    // Connections refused by the user-id check.
    int Refused() const { return listener_.Refused(); }

private:
    // The open endpoints of the calling thread.
    static std::vector<IpcEndpoint*> OwnEndpoints();
    static void ServeAllPending();

    std::string path_;
    IpcListener listener_;
    Handler handler_;
    PeerUid peerUid_ = &IpcEndpoint::ReadPeerUid;
    std::thread::id owner_;
};

}  // namespace platform
