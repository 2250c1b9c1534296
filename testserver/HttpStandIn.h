#pragma once
// HTTP/1.0 stand-in on 127.0.0.1 for the server-list download: answers every
// GET with one configured response (status, body, delay before the answer,
// a trickle of the body), and records what each client asked for.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testserver {

class HttpStandIn {
public:
    using Millis = std::chrono::milliseconds;

    struct Response {
        int status = 200;
        std::string body;             // bytes as they are (a list is GBK)
        int delayMs = 0;              // before the status line
        int trickleMs = 0;            // between 64-byte pieces of the body
        bool withLength = true;       // send Content-Length
    };

    struct Options {
        uint16_t port = 0;
        Response response;
        std::string logFile;
        bool logToStdout = false;
    };

    struct Request {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;  // names as sent
        std::string Header(const std::string& name) const;          // without regard to case
    };

    HttpStandIn();
    explicit HttpStandIn(Options options);
    ~HttpStandIn();
    HttpStandIn(const HttpStandIn&) = delete;
    HttpStandIn& operator=(const HttpStandIn&) = delete;

    bool Start(std::string* error = nullptr);
    uint16_t Port() const;
    void Stop();

    // Applies to the next requests.
    void SetResponse(Response response);
    std::vector<Request> Requests() const;
    bool WaitForRequests(std::size_t count, Millis timeout = Millis(5000));
    std::vector<std::string> LogText() const;

    // The body and status a fixture name stands for: "good", "missing"
    // (404), "oversized" (a body past any list's size), "slow" (the good
    // list after 3 s), "malformed" (bad lines among good ones), "html",
    // "file-image" (a page naming local files), "endless" (32 MiB, no length).
    static bool Fixture(const std::string& name, Response& response);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testserver
