#pragma once
// Registration stand-in on 127.0.0.1: takes what a client sends (one line
// without an end, UTF-16LE), keeps the bytes, logs the line with its
// password hidden, and answers as scripted: the reply's bytes in pieces a
// little apart, or nothing. Connections are served one after another.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testserver {

class RegistrationStandIn {
public:
    using Millis = std::chrono::milliseconds;

    struct Options {
        uint16_t port = 0;
        std::vector<std::string> replyPieces;  // sent in order, each its own write
        int pieceGapMs = 30;
        bool silent = false;                   // no reply; the connection stays open until the client leaves
        std::string logFile;
        bool logToStdout = false;
    };

    RegistrationStandIn();
    explicit RegistrationStandIn(Options options);
    ~RegistrationStandIn();
    RegistrationStandIn(const RegistrationStandIn&) = delete;
    RegistrationStandIn& operator=(const RegistrationStandIn&) = delete;

    bool Start(std::string* error = nullptr);
    uint16_t Port() const;
    void Stop();

    // The bytes of each request, in arrival order.
    std::vector<std::string> Requests() const;
    bool WaitForRequests(std::size_t count, Millis timeout = Millis(5000));
    std::vector<std::string> LogText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testserver
