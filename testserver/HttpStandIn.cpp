/*
 * Answers HTTP requests on the loopback address with one configurable response and remembers each
 * complete request, so a test can drive a client against it. Start gives the core a callback that
 * passes a connection to a worker, where Serve reads the head, parses and records it, and sends
 * the answer. One mutex guards the request list and the response, and both waiting tests and
 * pauses inside Serve wait on the same condition variable. Stop has to signal first and join the
 * workers afterwards.
 */
#include "testserver/HttpStandIn.h"

#include "testserver/SocketIo.h"
#include "testserver/StandInCore.h"
#include "testserver/WorkerThreads.h"

#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {

constexpr int kReadLimitMs = 5000;
// Checked before each read, so a head may pass it by up to 1023 bytes: 16383 bytes plus a full
// 1024-byte read makes 17407.
constexpr std::size_t kHeadLimit = 16384;
constexpr int kLingerMs = 500;

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

struct HttpStandIn::Impl : StandInCore {
    explicit Impl(Options o) : options(std::move(o)) {}

    // Waits up to ms; false when stopping.
    bool Pause(int ms)
    {
        // The predicate keeps the notify_all calls made for new requests from ending the pause
        // early; wait_for returns the final value of stopping, which is negated here.
        std::unique_lock lock(mutex);
        return !changed.wait_for(lock, Millis(ms), [this] { return stopping; });
    }
    void Serve(int fd);

    Options options;
    WorkerThreads workers;
    std::vector<Request> requests;  // guarded by mutex
};

std::string HttpStandIn::Request::Header(const std::string& name) const
{
    // The first match wins when a name is repeated; an absent header and one with an empty value
    // both give an empty string.
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0)
            return v;
    return {};
}

void HttpStandIn::Impl::Serve(int fd)
{
    std::string head;
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kHeadLimit) {
        if (SocketIo::WaitReadable(fd, acceptor.WakeFd(), kReadLimitMs) != 1)
            break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        head.append(buf, static_cast<std::size_t>(n));
    }
    Request req;
    std::size_t end = head.find("\r\n\r\n");
    // Not added to requests, so WaitForRequests does not count it; the client gets no reply.
    if (end == std::string::npos) {
        log.Add("http: incomplete request");
        SocketIo::CloseFd(fd);
        return;
    }
    std::size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    // For "GET /list HTTP/1.0" the spaces are at 3 and 9, so the target is the 5 characters from
    // 4. With a single space both searches meet and the target stays empty.
    std::size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    req.method = first.substr(0, sp1);
    if (sp1 != std::string::npos && sp2 > sp1)
        req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    // The CRLF at end closes the last header line, so the search inside the loop cannot fail;
    // without headers at starts past end and the loop is skipped.
    for (std::size_t at = lineEnd + 2; at < end;) {
        std::size_t e = head.find("\r\n", at);
        std::string line = head.substr(at, e - at);
        at = e + 2;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::size_t v = line.find_first_not_of(' ', colon + 1);
        req.headers.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
    }
    Response r;
    {
        // Recording and copying share one lock, so the answer is fixed here: a later SetResponse
        // does not change it, even while the delay below still holds it back.
        std::lock_guard lock(mutex);
        requests.push_back(req);
        r = options.response;
    }
    changed.notify_all();
    log.Add("http " + req.method + " " + req.target + " agent=" + req.Header("User-Agent"));
    if (r.delayMs > 0 && !Pause(r.delayMs)) {
        SocketIo::CloseFd(fd);
        return;
    }
    std::string reply = "HTTP/1.0 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
    reply += "Content-Type: text/plain\r\n";
    if (r.withLength)
        reply += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    bool ok = SocketIo::SendAll(fd, reply);
    if (r.trickleMs <= 0) {
        ok = ok && SocketIo::SendAll(fd, r.body);
    } else {
        // A pause follows each piece, the last one too: 130 bytes go out as 64, 64 and 2 with
        // three pauses.
        for (std::size_t at = 0; ok && at < r.body.size(); at += 64) {
            ok = SocketIo::SendAll(fd, std::string_view(r.body).substr(at, 64)) && Pause(r.trickleMs);
        }
    }
    if (ok)
        log.Add("http answered " + std::to_string(r.status) + " with " + std::to_string(r.body.size()) + " bytes");
    else
        log.Add("http client left before the end of the body");
    SocketIo::CloseGently(fd, acceptor.WakeFd(), kLingerMs);
}

HttpStandIn::HttpStandIn() : HttpStandIn(Options{}) {}
HttpStandIn::HttpStandIn(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
HttpStandIn::~HttpStandIn()
{
    Stop();
}

bool HttpStandIn::Start(std::string* error)
{
    Impl& d = *impl_;
    // Serve runs on a worker, so a delayed or trickled answer does not hold up the callback.
    return d.Open(d.options.port, d.options.logFile, d.options.logToStdout, [&d](int fd) { d.workers.Add([&d, fd] { d.Serve(fd); }); },
                  [&d] { d.workers.Reap(); }, "http listening on 127.0.0.1:", error);
}

uint16_t HttpStandIn::Port() const
{
    return impl_->StandInCore::Port();
}

void HttpStandIn::Stop()
{
    Impl& d = *impl_;
    if (!d.BeginStop())
        return;
    d.workers.JoinAll();
}

void HttpStandIn::SetResponse(Response response)
{
    std::lock_guard lock(impl_->mutex);
    impl_->options.response = std::move(response);
}

std::vector<HttpStandIn::Request> HttpStandIn::Requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

bool HttpStandIn::WaitForRequests(std::size_t count, Millis timeout)
{
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    // Stopping also ends the wait, so the count is tested again to tell success from a stop or a
    // timeout.
    return d.changed.wait_for(lock, timeout, [&] { return d.requests.size() >= count || d.stopping; })
           && d.requests.size() >= count;
}

std::vector<std::string> HttpStandIn::LogText() const
{
    return impl_->log.Entries();
}

bool HttpStandIn::Fixture(const std::string& name, Response& r)
{
    // GBK bytes of the names, so the file is what a real list holds.
    const std::string good = "127.0.0.1:6600:6500:\xBD\xAD\xBA\xFE\xB2\xE2\xCA\xD4\xB7\xFE\r\n"
                             "127.0.0.2:6601:6501:Second\r\n";
    r = Response{};
    if (name == "good") {
        r.body = good;
    } else if (name == "missing") {
        r.status = 404;
        r.body = "127.0.0.9:1:2:not a list, a 404 page\n";
    } else if (name == "oversized") {
        r.body = good;
        // Starts at 60 bytes and grows by 28 a line, so it ends at 300024 bytes after 10713 lines.
        while (r.body.size() < 300000)
            r.body += "127.0.0.3:6602:6502:Filler\r\n";
    } else if (name == "slow") {
        r.body = good;
        r.delayMs = 3000;
    } else if (name == "malformed") {
        r.body = "only:three:fields\r\n127.0.0.1:6600:6500:Good\r\n127.0.0.1:0:6500:ZeroPort\r\n"
                 "127.0.0.1:99999:6500:BigPort\r\n127.0.0.4:6604:6504:AlsoGood\r\n";
    } else if (name == "html") {
        r.body = "<!DOCTYPE html><html><body>a:b</body></html>";
    } else if (name == "file-image") {
        // A page that names local files for its picture and its style sheet.
        r.body = "<html><head><link rel=\"stylesheet\" href=\"file:///etc/hostname\"></head><body>"
                 "<p>page</p><img src=\"file:///etc/hostname\"><img src=\"/etc/hostname\"></body></html>";
    } else if (name == "endless") {
        // 32 MiB without a length: only the connection's end would end it.
        r.body.assign(32u << 20, 'x');
        r.withLength = false;
    } else {
        return false;
    }
    return true;
}

}  // namespace testserver
