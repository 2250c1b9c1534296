/*
 * Plays the registration server for one client at a time: it reads until the client falls silent,
 * records the raw bytes, wakes waiting tests, then sends the scripted pieces or nothing. Start
 * runs Serve directly in the connection callback, so there are no workers to reap or join. The
 * mutex guards the request list; the log receives a decoded copy with the third word masked.
 */
#include "testserver/RegistrationStandIn.h"

#include "testserver/SocketIo.h"
#include "testserver/StandInCore.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {

constexpr int kQuietMs = 300;      // a request is whole after this long a silence
constexpr int kRequestLimitMs = 5000;
constexpr int kLingerMs = 1000;

// The request as UTF-8 with its password (the third word) hidden.
std::string LoggedLine(const std::string& utf16le)
{
    std::string utf8;
    // Two bytes make one unit, low byte first: 2D 4E gives 0x4E2D, written as E4 B8 AD. An odd
    // last byte is left out.
    for (std::size_t k = 0; k + 1 < utf16le.size(); k += 2) {
        const unsigned c = static_cast<unsigned char>(utf16le[k]) | (static_cast<unsigned char>(utf16le[k + 1]) << 8);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // "a b secret d" becomes "a b *** d"; a third word that ends the text is replaced up to the
    // end, and text with fewer than two spaces is left as it is.
    const std::size_t first = utf8.find(' ');
    const std::size_t second = first == std::string::npos ? first : utf8.find(' ', first + 1);
    if (second != std::string::npos) {
        const std::size_t third = utf8.find(' ', second + 1);
        utf8.replace(second + 1, (third == std::string::npos ? utf8.size() : third) - second - 1, "***");
    }
    return utf8;
}

} // namespace

struct RegistrationStandIn::Impl : StandInCore {
    explicit Impl(Options o) : options(std::move(o)) {}
    Options options;
    std::vector<std::string> requests;
    void Serve(int fd);
    // Waits on the wake descriptor alone; 0 means the time ran out undisturbed, so false tells the
    // caller to break off.
    bool Pause(int ms) { return SocketIo::WaitReadable(acceptor.WakeFd(), -1, ms) == 0; }
};

RegistrationStandIn::RegistrationStandIn() : RegistrationStandIn(Options{}) {}
RegistrationStandIn::RegistrationStandIn(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
RegistrationStandIn::~RegistrationStandIn() { Stop(); }

bool RegistrationStandIn::Start(std::string* error)
{
    Impl& d = *impl_;
    return d.Open(d.options.port, d.options.logFile, d.options.logToStdout, [&d](int fd) { d.Serve(fd); }, [] {},
                  "registration listening on 127.0.0.1:", error);
}

uint16_t RegistrationStandIn::Port() const { return impl_->StandInCore::Port(); }

void RegistrationStandIn::Stop() { impl_->BeginStop(); }

std::vector<std::string> RegistrationStandIn::Requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

bool RegistrationStandIn::WaitForRequests(std::size_t count, Millis timeout)
{
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    // Returning at a stop spares a waiter the full timeout; the second test makes that a false
    // unless enough requests came.
    return d.changed.wait_for(lock, timeout, [&] { return d.requests.size() >= count || d.stopping; }) &&
           d.requests.size() >= count;
}

std::vector<std::string> RegistrationStandIn::LogText() const { return impl_->log.Entries(); }

void RegistrationStandIn::Impl::Serve(int fd)
{
    SocketIo::PrepareConnection(fd);
    const int wake = acceptor.WakeFd();
    std::string request;
    bool clientLeft = false;
    for (int waited = 0; waited < kRequestLimitMs; waited += kQuietMs) {
        // The first bytes may take 5000 ms; after that 300 ms of silence marks the end, because
        // the line has no terminator.
        const int ready = SocketIo::WaitReadable(fd, wake, request.empty() ? kRequestLimitMs : kQuietMs);
        if (ready != 1)
            break;
        char buf[512];
        const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            clientLeft = true;
            break;
        }
        request.append(buf, static_cast<std::size_t>(got));
        waited = 0;
    }
    log.Add("registration received " + std::to_string(request.size()) + " bytes: " + LoggedLine(request));
    {
        std::lock_guard lock(mutex);
        // Recorded even when empty, so a client that connects and sends nothing counts too.
        requests.push_back(request);
    }
    changed.notify_all();
    if (options.silent) {
        // Later bytes are read and thrown away; they do not join the recorded request.
        while (!clientLeft && SocketIo::WaitReadable(fd, wake, kRequestLimitMs) == 1) {
            char buf[256];
            if (::recv(fd, buf, sizeof buf, 0) <= 0)
                break;
        }
        SocketIo::CloseFd(fd);
        return;
    }
    for (std::size_t k = 0; k < options.replyPieces.size(); ++k) {
        // No gap before the first piece: three pieces 30 ms apart take two pauses, 60 ms.
        if (k > 0 && !Pause(options.pieceGapMs))
            break;
        if (!SocketIo::SendAll(fd, options.replyPieces[k]))
            break;
    }
    log.Add("registration answered in " + std::to_string(options.replyPieces.size()) + " pieces");
    SocketIo::CloseGently(fd, wake, kLingerMs);
}

}  // namespace testserver
