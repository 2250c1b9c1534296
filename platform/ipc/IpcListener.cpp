/*
 * Runs a poll loop on its own thread that moves each connection through reading a request, waiting
 * for the owner and writing the answer. Whole requests pass to the owner through requests_ and
 * come back as frames in answers_, both under lock_, with one eventfd to wake each side. While the
 * owner holds a request, its descriptor is in neither the loop's table nor under a deadline. Stop
 * joins the thread before it touches the descriptors that the thread uses.
 */
#include "platform/ipc/IpcListener.h"

#include "platform/ipc/IpcFrameReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Adds one to the eventfd's counter, which stays readable until drained, so several signals merge
// into one wake-up.
void Signal(int fd)
{
    const uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// A single read sets the counter back to 0. The descriptor is non-blocking, so with nothing
// signalled the read fails with EAGAIN and the loop ends.
void Drain(int fd)
{
    uint64_t count;
    while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

// As much of the frame as the socket takes now; false when it failed.
bool SendSome(int fd, const std::vector<uint8_t>& frame, std::size_t* sent)
{
    while (*sent < frame.size()) {
        const ssize_t n = ::send(fd, frame.data() + *sent, frame.size() - *sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            *sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

} // namespace

// One connection in the loop's table, either reading its request or writing its answer. Destroying
// it does not close fd; the loop closes it or hands it on, and then sets -1 to have the entry
// erased.
struct IpcListener::Connection {
    int fd = -1;
    Clock::time_point deadline;
    IpcFrameReader reader;
    bool writing = false;
    std::vector<uint8_t> answer;
    std::size_t sent = 0;
};

IpcListener::~IpcListener()
{
    Stop();
}

bool IpcListener::Start(int listenFd, PeerUid peerUid)
{
    Stop();
    readyFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    listenFd_ = listenFd;
    peerUid_ = std::move(peerUid);
    // Stop also closes the listening socket, so the caller has nothing to close after a failure.
    if (readyFd_ < 0 || wakeFd_ < 0) {
        Stop();
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void IpcListener::Stop()
{
    if (thread_.joinable()) {
        stop_ = true;
        Signal(wakeFd_);
        // Once joined, the thread can no longer signal or poll the descriptors closed below.
        thread_.join();
    }
    std::deque<Request> requests;
    std::vector<std::pair<int, std::vector<uint8_t>>> answers;
    {
        std::lock_guard<std::mutex> hold(lock_);
        requests.swap(requests_);
        answers.swap(answers_);
    }
    // Requests not yet taken are dropped unanswered. One already taken is still the caller's to
    // finish through Answer.
    for (const Request& request : requests)
        ::close(request.fd);
    // Answers still queued get one attempt, without waiting for a slow peer.
    for (auto& [fd, frame] : answers) {
        std::size_t sent = 0;
        SendSome(fd, frame, &sent);
        ::close(fd);
    }
    for (int* fd : {&listenFd_, &readyFd_, &wakeFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

std::optional<IpcListener::Request> IpcListener::Take()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (requests_.empty()) {
        // Under the lock: a request queued after this raises the flag again.
        if (readyFd_ >= 0)
            Drain(readyFd_);
        return std::nullopt;
    }
    Request request = std::move(requests_.front());
    requests_.pop_front();
    return request;
}

void IpcListener::Answer(int fd, std::vector<uint8_t> frame)
{
    // While the thread runs it does the writing; afterwards the frame is tried once here, and fd
    // is closed in both cases.
    if (thread_.joinable()) {
        std::lock_guard<std::mutex> hold(lock_);
        answers_.emplace_back(fd, std::move(frame));
        Signal(wakeFd_);
        return;
    }
    std::size_t sent = 0;
    SendSome(fd, frame, &sent);
    ::close(fd);
}

void IpcListener::SetPeerUid(PeerUid peerUid)
{
    std::lock_guard<std::mutex> hold(lock_);
    peerUid_ = std::move(peerUid);
}

void IpcListener::Accept(std::vector<Connection>& connections)
{
    while (connections.size() < kMaxConnections) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        PeerUid peerUid;
        {
            // Copied out so that the check itself runs without the lock, and a SetPeerUid
            // meanwhile counts from the next connection on.
            std::lock_guard<std::mutex> hold(lock_);
            peerUid = peerUid_;
        }
        uid_t uid = 0;
        // A missing check or one that fails refuses the connection, just as another user's id
        // does.
        if (!peerUid || !peerUid(fd, &uid) || uid != ::getuid()) {
            ++refused_;
            ::close(fd);
            continue;
        }
        Connection connection;
        connection.fd = fd;
        connection.deadline = Clock::now() + std::chrono::milliseconds(kRequestMs);
        connections.push_back(std::move(connection));
    }
}

void IpcListener::Run()
{
    std::vector<Connection> connections;
    std::vector<pollfd> fds;
    while (!stop_) {
        // Slot 0 is the wake-up, slot 1 the listening socket, and slot 2 + i belongs to
        // connections[i]. poll ignores a negative descriptor, so a full table leaves newcomers in
        // the backlog without waking the loop.
        fds.assign({{wakeFd_, POLLIN, 0}, {connections.size() < kMaxConnections ? listenFd_ : -1, POLLIN, 0}});
        Clock::time_point nearest = Clock::time_point::max();
        for (const Connection& c : connections) {
            fds.push_back({c.fd, short(c.writing ? POLLOUT : POLLIN), 0});
            nearest = std::min(nearest, c.deadline);
        }
        int timeout = -1;
        if (nearest != Clock::time_point::max()) {
            // Rounded up: 0.4 ms left waits 1 ms, where rounding down would poll with 0 and spin
            // until the deadline. A deadline already passed is negative and becomes 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
            timeout = int(std::clamp<int64_t>(left, 0, kRequestMs));
        }
        // After an interrupted call the revents are still the zeros set above, so that pass does
        // no more than check deadlines.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (stop_)
            break;

        // Until this loop is done nothing may be added to or erased from connections, or the slots
        // would no longer match; finished entries are just marked with -1.
        const std::size_t polled = connections.size();
        for (std::size_t i = 0; i < polled; ++i) {
            Connection& c = connections[i];
            if (!fds[2 + i].revents)
                continue;
            if (c.writing) {
                if (!SendSome(c.fd, c.answer, &c.sent) || c.sent == c.answer.size()) {
                    ::close(c.fd);
                    c.fd = -1;
                }
                continue;
            }
            const IpcFrameReader::State state = c.reader.ReadFrom(c.fd);
            if (state == IpcFrameReader::State::More)
                continue;
            std::optional<IpcMessage> message;
            if (state == IpcFrameReader::State::Whole)
                message = IpcMessage::Decode(c.reader.Payload());
            if (message) {
                // Queued and signalled under the lock that Take holds while it drains, so the flag
                // cannot be cleared with this request still waiting.
                std::lock_guard<std::mutex> hold(lock_);
                requests_.push_back({c.fd, std::move(*message)});
                Signal(readyFd_);
            } else {
                ::close(c.fd);
            }
            c.fd = -1;
        }

        if (fds[0].revents) {
            // Drained before the swap: an answer queued after the swap signals again. The other
            // way round, its signal could be wiped and the answer left lying.
            Drain(wakeFd_);
            std::vector<std::pair<int, std::vector<uint8_t>>> answers;
            {
                std::lock_guard<std::mutex> hold(lock_);
                answers.swap(answers_);
            }
            for (auto& [fd, frame] : answers) {
                Connection c;
                c.fd = fd;
                c.writing = true;
                c.answer = std::move(frame);
                // Writing gets a time limit of its own, whatever the request and its handler took.
                c.deadline = Clock::now() + std::chrono::milliseconds(kRequestMs);
                // Most answers fit the socket's buffer at once.
                if (!SendSome(c.fd, c.answer, &c.sent) || c.sent == c.answer.size())
                    ::close(c.fd);
                else
                    connections.push_back(std::move(c));
            }
        }
        if (fds[1].revents & POLLIN)
            Accept(connections);

        // Last, so that a connection that finished in this pass is not cut off by its deadline.
        const Clock::time_point now = Clock::now();
        for (Connection& c : connections)
            if (c.fd >= 0 && now >= c.deadline) {
                ::close(c.fd);
                c.fd = -1;
            }
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const Connection& c) { return c.fd < 0; }),
                          connections.end());
    }
    // Covers the connections still in the table; those handed to the owner are not among them.
    for (const Connection& c : connections)
        ::close(c.fd);
}

}  // namespace platform
