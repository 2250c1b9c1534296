#include "platform/ipc/IpcEndpoint.h"

#include "platform/net/TcpIo.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMaxFrame = 1u << 20;
constexpr int kRequestReadMs = 2000;

std::mutex registryLock;
std::vector<IpcEndpoint*> registry;
std::atomic<int> nameCounter{0};

bool FillAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::max<int64_t>(0, left.count()));
}

// One frame's payload within the time limit.
std::optional<std::vector<uint8_t>> ReadFrame(int fd, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t head[4];
    if (TcpIo::ReadExact(fd, head, 4, timeoutMs, nullptr) != TcpIo::Status::Ok)
        return std::nullopt;
    const uint32_t size = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    if (size > kMaxFrame)
        return std::nullopt;
    std::vector<uint8_t> payload(size);
    if (size && TcpIo::ReadExact(fd, payload.data(), size, RemainingMs(deadline), nullptr) != TcpIo::Status::Ok)
        return std::nullopt;
    return payload;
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
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 16) != 0) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    listenFd_ = fd;
    path_ = path;
    handler_ = std::move(handler);
    std::lock_guard<std::mutex> hold(registryLock);
    registry.push_back(this);
    return true;
}

void IpcEndpoint::Close()
{
    if (listenFd_ < 0)
        return;
    {
        std::lock_guard<std::mutex> hold(registryLock);
        registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
    }
    ::close(listenFd_);
    ::unlink(path_.c_str());
    listenFd_ = -1;
    path_.clear();
}

void IpcEndpoint::ServePending()
{
    while (listenFd_ >= 0) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ServeOne(fd);
    }
}

void IpcEndpoint::ServeOne(int fd)
{
    if (!SameUser(fd, peerUid_)) {
        ++refused_;
        ::close(fd);
        return;
    }
    const std::optional<std::vector<uint8_t>> payload = ReadFrame(fd, kRequestReadMs);
    std::optional<IpcMessage> message;
    if (payload)
        message = IpcMessage::Decode(*payload);
    if (message && handler_) {
        const std::vector<uint8_t> answer = handler_(*message).Encode();
        TcpIo::WriteAll(fd, answer.data(), answer.size(), kRequestReadMs, nullptr);
    }
    ::close(fd);
}

void IpcEndpoint::ServeAllPending()
{
    std::vector<IpcEndpoint*> endpoints;
    {
        std::lock_guard<std::mutex> hold(registryLock);
        endpoints = registry;
    }
    for (IpcEndpoint* endpoint : endpoints) {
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
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    // The other end must be this user's too.
    if (!SameUser(fd, &IpcEndpoint::ReadPeerUid))
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::vector<uint8_t> frame = message.Encode();
    if (TcpIo::WriteAll(fd, frame.data(), frame.size(), timeoutMs, nullptr) != TcpIo::Status::Ok)
        return std::nullopt;
    for (;;) {
        std::vector<pollfd> fds{{fd, POLLIN, 0}};
        {
            std::lock_guard<std::mutex> hold(registryLock);
            for (IpcEndpoint* endpoint : registry)
                fds.push_back({endpoint->listenFd_, POLLIN, 0});
        }
        const int left = RemainingMs(deadline);
        if (left <= 0)
            return std::nullopt;
        const int ready = ::poll(fds.data(), fds.size(), left);
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (ready <= 0)
            continue;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const std::optional<std::vector<uint8_t>> payload = ReadFrame(fd, RemainingMs(deadline));
            if (!payload)
                return std::nullopt;
            return IpcAnswer::Decode(*payload);
        }
        ServeAllPending();
    }
}

std::vector<std::string> IpcEndpoint::List(const std::string& folder)
{
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0 && entry.is_socket(ec))
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}
