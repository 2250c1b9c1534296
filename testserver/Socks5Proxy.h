#pragma once
// SOCKS5 stand-in (RFC 1928, user/password of RFC 1929) on 127.0.0.1. Its
// behaviour is set per instance so tests can drive every path of a client's
// proxy code: accept, refuse, ask for a password, answer with an error code,
// send short or split replies, or stay silent; on success it relays to the
// requested target.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testserver {

class Socks5Proxy {
public:
    using Millis = std::chrono::milliseconds;

    enum class Method {
        NoAuth,    // choose 00
        Password,  // choose 02, whatever the client offered, and check user/password
        Refuse,    // answer 05 FF and close
    };
    enum class Shape {
        Whole,     // the reply in one write
        Short,     // only the first half of the reply, then close
        Split,     // the reply one byte per write, a little apart
        Silent,    // no reply; the connection stays open until the client leaves
    };
    enum class Stage { Method, Auth, Connect };  // which reply takes the shape

    struct Options {
        uint16_t port = 0;
        Method method = Method::NoAuth;
        std::string user;                 // expected with Method::Password
        std::string password;
        uint8_t replyCode = 0;            // CONNECT reply; non-zero: answer it and close
        Shape shape = Shape::Whole;
        Stage shapeStage = Stage::Connect;
        std::string logFile;
        bool logToStdout = false;
    };

    // What one client did.
    struct Session {
        std::vector<uint8_t> offeredMethods;
        bool authTried = false;
        std::string user;
        std::string password;
        bool connectRequested = false;
        uint8_t command = 0;
        uint8_t addressType = 0;
        std::string host;                 // dotted IPv4 or the domain name
        uint16_t port = 0;
        bool relayed = false;             // the target was reached and relaying began
    };

    Socks5Proxy();
    explicit Socks5Proxy(Options options);
    ~Socks5Proxy();
    Socks5Proxy(const Socks5Proxy&) = delete;
    Socks5Proxy& operator=(const Socks5Proxy&) = delete;

    bool Start(std::string* error = nullptr);
    uint16_t Port() const;
    void Stop();

    // Sessions in the order the clients connected; a session is listed from
    // its connection on and fills in as the client talks.
    std::vector<Session> Sessions() const;
    // Waits until count sessions have got past the stage (Method: greeting
    // read; Auth: credentials read; Connect: request read).
    bool WaitForStage(int count, Stage stage, Millis timeout = Millis(5000));
    std::vector<std::string> LogText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testserver
