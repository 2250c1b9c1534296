#pragma once
// Stand-in game server for tests and the demo. Listens on 127.0.0.1, frames
// and scrambles the records it sends, descrambles and logs every line a
// client sends, and plays a scenario (or a small world) on every connection.
//
// Text is GBK bytes throughout, as inside the clients. Patterns are
// ECMAScript regular expressions searched in the GBK bytes of a line; the
// second byte of a double-byte character is always taken literally, so a
// Chinese literal in a test (GBK at run time) can be used as it is.
//
// Thread-safe; every wait is bounded; destroying the object stops it.
#include "platform/net/ProtocolKey.h"
#include "testserver/SocketIo.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testserver {
using namespace ::platform;

class Scenario;

class TestServer {
public:
    using Clock = std::chrono::steady_clock;
    using Millis = std::chrono::milliseconds;

    struct Options {
        uint16_t port = 0;            // 0: a free port, see Port()
        bool graphic = false;         // graphic-line scrambling instead of standard
        ProtocolKey key = ProtocolKey::FromProgramFolder();
        std::string logFile;          // also write the log here (UTF-8), empty: no file
        bool logToStdout = false;     // also print the log
        // A send gives up (a scenario failure) once the client has taken
        // nothing for this long; a client that reads slowly is waited for.
        int sendStallMs = SocketIo::kStallMs;
    };

    // One descrambled line from a client (TAB and line feed removed).
    struct ReceivedLine {
        Clock::time_point time;
        int connection = 0;           // 1 for the first accepted connection
        std::string text;             // GBK
    };

    TestServer();
    explicit TestServer(Options options);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Binds 127.0.0.1 and starts accepting. False (and *error) when the
    // port cannot be bound, the log file cannot be opened, or Start was
    // called before (a stopped server is not started again).
    bool Start(std::string* error = nullptr);
    uint16_t Port() const;
    // Closes every connection and joins every thread. A scenario it cuts
    // short counts as a failure; the last log line tells whether any
    // scenario failed. Safe to call twice.
    void Stop();

    // The scenario every later connection plays from its first step.
    // Text is UTF-8 (converted to GBK here); see testserver/README.md.
    // On a fault the previous scenario stays and *error holds "line N: ...".
    bool LoadScenario(const std::string& utf8Text, std::string* error = nullptr);
    bool LoadScenarioFile(const std::string& path, std::string* error = nullptr);
    // The same for text that is GBK already: a plain string literal in a
    // test is GBK at run time, so tests with Chinese text use this one.
    bool LoadScenarioGbk(const std::string& gbkText, std::string* error = nullptr);

    // Received lines of every connection, in arrival order.
    std::vector<ReceivedLine> Received() const;
    // Waits until a line at index >= from of Received() matches the pattern.
    // Returns nullopt on time-out or when the server stops. Throws
    // std::regex_error for a bad pattern.
    std::optional<ReceivedLine> WaitForLine(const std::string& pattern, Millis timeout = Millis(5000),
                                            std::size_t from = 0);
    // Index in Received() of the first line matching, or -1.
    int FindLine(const std::string& pattern, std::size_t from = 0) const;

    // Waits until at least count connections have been accepted in total.
    bool WaitForConnections(int count, Millis timeout = Millis(5000));
    int ConnectionCount() const;      // accepted so far
    int OpenConnectionCount() const;  // still open
    // Waits until every accepted connection's scenario has run to its end
    // (or into world mode).
    bool WaitForScenarios(Millis timeout = Millis(5000));

    // Direct sends to every open connection, besides the scenario.
    // SendRecord scrambles the GBK record text and appends a TAB; SendRaw
    // sends the bytes as they are. False when no connection is open.
    bool SendRecord(const std::string& gbkRecord);
    bool SendRaw(const std::string& bytes);
    // Closes every open connection; the server keeps listening.
    void CloseConnections();

    // Scenario faults at run time (an expect that timed out, a send that
    // failed, a scenario that Stop cut short), as UTF-8 texts
    // "#<connection> line <n>: ...".
    std::vector<std::string> Failures() const;

    // Everything logged so far (received lines and server notes), UTF-8,
    // one entry per line with a time stamp.
    std::vector<std::string> LogText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testserver
