/*
 * Carries requests and answers between running copies over Unix sockets. Open binds a name, hands
 * the listening socket to an IpcListener and enters the endpoint in a process-wide registry with
 * the id of the opening thread. ServePending then takes the queued requests and runs the handler
 * for each, while Send, the client side, drives its own exchange from one poll loop and uses the
 * registry to find the endpoints it has to serve meanwhile. Close leaves the registry first, then
 * stops the listener and removes the name.
 */
#include "platform/ipc/IpcEndpoint.h"

#include "platform/ipc/IpcFrameReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Guards registry, and owner_ as it is set and compared. It is released before a handler runs,
// because a handler may call Open or Close, which take it again.
std::mutex registryLock;
std::vector<IpcEndpoint*> registry;
// The process id keeps names apart between processes, this counter between endpoints of one
// process.
std::atomic<int> nameCounter{0};

bool FillAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The size must stay below the array's, since the copy below includes the terminating NUL.
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Rounds down, so with 0.7 ms left it gives 0 and Send gives up instead of polling again.
int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::max<int64_t>(0, left.count()));
}

bool SameUser(int fd, const IpcEndpoint::PeerUid& peerUid)
{
    uid_t uid = 0;
    return peerUid(fd, &uid) && uid == ::getuid();
}

} // namespace

IpcEndpoint::~IpcEndpoint()
{
    Close();
}

bool IpcEndpoint::ReadPeerUid(int fd, uid_t* uid)
{
    ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    *uid = cred.uid;
    return true;
}

bool IpcEndpoint::Open(const std::string& folder, Handler handler, std::string* error)
{
    Close();
    const std::string path = folder + "/copy-" + std::to_string(::getpid()) + "-" +
                             std::to_string(nameCounter.fetch_add(1)) + ".sock";
    sockaddr_un address;
    if (!FillAddress(path, &address)) {
        if (error)
            *error = path + ": name too long";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    ::unlink(path.c_str());
    // The mode is set before listen: until then a connect is refused, so nobody gets in under the
    // wider mode that bind may have left.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 16) != 0) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    // The listener owns fd from here and closes it when Start fails, so only the name is left to
    // remove.
    if (!listener_.Start(fd, peerUid_)) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        ::unlink(path.c_str());
        return false;
    }
    path_ = path;
    // The listener thread only queues requests and does not touch handler_, so it can be set after
    // Start.
    handler_ = std::move(handler);
    std::lock_guard<std::mutex> hold(registryLock);
    owner_ = std::this_thread::get_id();
    registry.push_back(this);
    return true;
}

void IpcEndpoint::Close()
{
    if (!listener_.Running())
        return;
    {
        // Taken out before the listener stops, so ServeAllPending no longer finds this endpoint in
        // the registry.
        std::lock_guard<std::mutex> hold(registryLock);
        registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
    }
    listener_.Stop();
    ::unlink(path_.c_str());
    path_.clear();
}

void IpcEndpoint::SetPeerUid(PeerUid peerUid)
{
    peerUid_ = peerUid;
    listener_.SetPeerUid(std::move(peerUid));
}

void IpcEndpoint::ServePending()
{
    // Running is tested again on each turn because the handler may have closed this endpoint. The
    // answer is still passed on then; Answer writes it directly once the thread has ended.
    while (listener_.Running()) {
        std::optional<IpcListener::Request> request = listener_.Take();
        if (!request)
            return;
        // A handler may open this endpoint anew; the one running stays whole.
        const Handler handler = handler_;
        // Without a handler the frame is empty, so the connection is closed with nothing sent and
        // the sender's Send returns nothing.
        listener_.Answer(request->fd, handler ? handler(request->message).Encode() : std::vector<uint8_t>{});
    }
}

// Returns a copy of the pointers so that the lock is not held while they are used. An entry may be
// gone by then, so ServeAllPending looks each one up again before calling it.
std::vector<IpcEndpoint*> IpcEndpoint::OwnEndpoints()
{
    std::vector<IpcEndpoint*> own;
    std::lock_guard<std::mutex> hold(registryLock);
    for (IpcEndpoint* endpoint : registry)
        if (endpoint->owner_ == std::this_thread::get_id())
            own.push_back(endpoint);
    return own;
}

void IpcEndpoint::ServeAllPending()
{
    for (IpcEndpoint* endpoint : OwnEndpoints()) {
        {
            // A handler may have closed another endpoint in the meantime.
            std::lock_guard<std::mutex> hold(registryLock);
            if (std::find(registry.begin(), registry.end(), endpoint) == registry.end())
                continue;
        }
        endpoint->ServePending();
    }
}

std::optional<IpcAnswer> IpcEndpoint::Send(const std::string& path, const IpcMessage& message, int timeoutMs)
{
    sockaddr_un address;
    if (!FillAddress(path, &address))
        return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Non-blocking: a copy that stopped and left its backlog full is not
    // waited for without end, it counts as gone.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    // The other end must be this user's too.
    if (!SameUser(fd, &IpcEndpoint::ReadPeerUid))
        return std::nullopt;
    // One limit for the whole exchange: neither partial progress nor serving other requests
    // extends it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::vector<uint8_t> frame = message.Encode();
    std::size_t sent = 0;
    IpcFrameReader answer;
    std::vector<pollfd> fds;
    for (;;) {
        // POLLOUT is asked for only while part of the request is unsent. An idle socket is nearly
        // always writable, so asking for longer would make poll return at once and the loop spin.
        fds.assign({{fd, short(sent < frame.size() ? POLLIN | POLLOUT : POLLIN), 0}});
        // Gathered anew on each turn, as a handler served below may open or close endpoints.
        for (IpcEndpoint* endpoint : OwnEndpoints())
            fds.push_back({endpoint->ReadyFd(), POLLIN, 0});
        const int left = RemainingMs(deadline);
        if (left <= 0)
            return std::nullopt;
        const int ready = ::poll(fds.data(), fds.size(), left);
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        // A timeout or an interrupted call goes back to the deadline check above.
        if (ready <= 0)
            continue;
        const short events = fds[0].revents;
        if ((events & POLLOUT) && sent < frame.size()) {
            const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0)
                sent += std::size_t(n);
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return std::nullopt;
        }
        // A hang-up is read too, because the answer may still lie in the buffer after the peer has
        // closed.
        if (events & (POLLIN | POLLHUP | POLLERR)) {
            const IpcFrameReader::State state = answer.ReadFrom(fd);
            if (state == IpcFrameReader::State::Whole)
                return IpcAnswer::Decode(answer.Payload());
            if (state == IpcFrameReader::State::Broken)
                return std::nullopt;
        }
        bool served = false;
        // One ready endpoint is enough to know, since ServeAllPending goes through all those of
        // this thread.
        for (std::size_t i = 1; i < fds.size() && !served; ++i)
            served = fds[i].revents != 0;
        if (served)
            ServeAllPending();
    }
}

std::vector<std::string> IpcEndpoint::List(const std::string& folder)
{
    std::vector<std::string> paths;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields an end iterator, so the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0 && entry.is_socket(ec))
            paths.push_back(entry.path().string());
    }
    // Sorted as text, not by number: "copy-10-0.sock" comes before "copy-9-0.sock".
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace platform
