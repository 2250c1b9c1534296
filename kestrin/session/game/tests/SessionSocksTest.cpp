/*
 * Drives a NetSession through a local Socks5Proxy to a local TestServer and checks both ends: the
 * calls and connect error the session recorded, and what the proxy and the server saw. One
 * parameterized suite covers logins that succeed, another covers the error text for each kind of
 * proxy failure, and a plain test covers a proxy port with no listener. Servers are started first
 * because their ports go into SetConnectTarget; after Connect, RunUntil waits for a recorded call
 * by name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kestrin/session/game/tests/NetSession.h"
#include "testserver/Socks5Proxy.h"
#include "testserver/TestServer.h"

using namespace testserver;

namespace kestrin {

namespace {

// user and password go to SetConnectTarget unchanged, null included; offered is the SOCKS5 method
// byte the client must then send.
struct LoginCase {
    const char* name;
    const char* user;
    const char* password;
    uint8_t offered;  // the one method the client offers
};

class SessionSocksLogin : public ::testing::TestWithParam<LoginCase> {};

}  // namespace

TEST_P(SessionSocksLogin, LogsInThroughTheProxy)
{
    const LoginCase& c = GetParam();
    TestServer server;
    std::string error;
    // The script waits for the login line, then answers with an accepted login for player 100 and
    // a text record. That last record surfaces as RouteText(done), which marks the whole round
    // trip as finished.
    ASSERT_TRUE(server.LoadScenario("expect ^login\nsend &C=18&M=S&U=100\nsend &C=19&M=done\n", &error)) << error;
    ASSERT_TRUE(server.Start(&error)) << error;
    Socks5Proxy::Options options;
    // 0x02 is the SOCKS5 user name and password method, 0x00 no authentication. Only the 0x02 case
    // has both strings non-null, so they are copied in this branch alone.
    if (c.offered == 0x02) {
        options.method = Socks5Proxy::Method::Password;
        options.user = c.user;
        options.password = c.password;
    }
    Socks5Proxy proxy(options);
    ASSERT_TRUE(proxy.Start(&error)) << error;

    NetSession s;
    s.SetConnectTarget("127.0.0.1", server.Port(), "127.0.0.1", proxy.Port(), c.user, c.password);
    s.SetCredentials("hero", "secret", "", "");
    s.Connect();
    // Stopping on Disconnected() as well lets a failed login end the wait; the check after it
    // tells the two outcomes apart.
    ASSERT_TRUE(s.RunUntil([&] { return s.Called("RouteText(done)") || s.Called("Disconnected()"); }))
        << s.LastConnectError();
    EXPECT_TRUE(s.Called("RouteText(done)")) << s.LastConnectError();
    ASSERT_NE(s.Player(), nullptr);

    const std::vector<Socks5Proxy::Session> sessions = proxy.Sessions();
    // Fatal on a mismatch, since sessions[0] is read from here on.
    ASSERT_EQ(sessions.size(), 1u);
    // Compares the whole list, so a client that offered 0x00 beside 0x02 would fail here.
    EXPECT_EQ(sessions[0].offeredMethods, (std::vector<uint8_t>{c.offered}));
    EXPECT_EQ(sessions[0].authTried, c.offered == 0x02);
    if (c.offered == 0x02) {
        EXPECT_EQ(sessions[0].user, c.user);
        EXPECT_EQ(sessions[0].password, c.password);
    }
    // The proxy must have been asked for the game server's address and port, not its own.
    EXPECT_EQ(sessions[0].host, "127.0.0.1");
    EXPECT_EQ(sessions[0].port, server.Port());
    EXPECT_TRUE(sessions[0].relayed);

    const std::vector<TestServer::ReceivedLine> lines = server.Received();
    ASSERT_FALSE(lines.empty());
    // Two blanks side by side for the empty card fields.
    EXPECT_EQ(lines[0].text, "login " + GameConnection::LocalAddress() + " TG2.08 hero secret  ");
}

// UserWithoutPassword has a user but a null password and expects 0x00: a user name alone does not
// make the client offer password login. The name field becomes the test's suffix, so it must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, SessionSocksLogin,
                         ::testing::Values(LoginCase{"NoUser", nullptr, nullptr, 0x00},
                                           LoginCase{"UserAndPassword", "proxyuser", "proxypass", 0x02},
                                           LoginCase{"UserWithoutPassword", "proxyuser", nullptr, 0x00}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// method, replyCode and shape set how the proxy behaves; user and password are what the client
// presents. message is compared in full with the session's last connect error.
struct FailureCase {
    const char* name;
    Socks5Proxy::Method method;
    uint8_t replyCode;
    Socks5Proxy::Shape shape;
    const char* user;
    const char* password;
    const char* message;
};

class SessionSocksFailure : public ::testing::TestWithParam<FailureCase> {};

}  // namespace

TEST_P(SessionSocksFailure, ReportsTheProxysAnswer)
{
    const FailureCase& c = GetParam();
    Socks5Proxy::Options options;
    options.method = c.method;
    // The proxy's own credentials stay the same in each case, so the client's "wrong" in
    // WrongPassword is what makes the login fail.
    options.user = "proxyuser";
    options.password = "proxypass";
    options.replyCode = c.replyCode;
    options.shape = c.shape;
    Socks5Proxy proxy(options);
    std::string error;
    ASSERT_TRUE(proxy.Start(&error)) << error;
    TestServer target;  // reachable, so only the proxy's answer fails the connect
    ASSERT_TRUE(target.Start(&error)) << error;

    NetSession s;
    s.SetConnectTarget("127.0.0.1", target.Port(), "127.0.0.1", proxy.Port(), c.user, c.password);
    s.Connect();
    ASSERT_TRUE(s.RunUntil([&] { return s.Called("Disconnected()"); }));
    EXPECT_EQ(s.LastConnectError(), c.message);
    // The target does listen, so this shows that a refusal by the proxy is not reported as a
    // connection.
    EXPECT_FALSE(s.Called("Connected()"));
}

using Method = Socks5Proxy::Method;
using Shape = Socks5Proxy::Shape;

// Reply codes 1 to 8 have a text each, while 9 and a short reply share the unknown failure. Where
// replyCode is 0, the SOCKS5 code for success, the failure comes from the shape or the method
// instead. A proxy that wants a password from a client without one gives the same text as a proxy
// that refuses the offered method.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionSocksFailure,
    ::testing::Values(
        FailureCase{"General", Method::NoAuth, 1, Shape::Whole, nullptr, nullptr, "[SOCKS] General SOCKS server failure"},
        FailureCase{"Ruleset", Method::NoAuth, 2, Shape::Whole, nullptr, nullptr,
                    "[SOCKS] Connection not allowed by ruleset"},
        FailureCase{"Network", Method::NoAuth, 3, Shape::Whole, nullptr, nullptr, "[SOCKS] Network unreachable"},
        FailureCase{"Host", Method::NoAuth, 4, Shape::Whole, nullptr, nullptr, "[SOCKS] Host unreachable"},
        FailureCase{"Refused", Method::NoAuth, 5, Shape::Whole, nullptr, nullptr, "[SOCKS] Connection refused"},
        FailureCase{"Ttl", Method::NoAuth, 6, Shape::Whole, nullptr, nullptr, "[SOCKS] TTL expired"},
        FailureCase{"Command", Method::NoAuth, 7, Shape::Whole, nullptr, nullptr, "[SOCKS] Command not supported"},
        FailureCase{"AddressType", Method::NoAuth, 8, Shape::Whole, nullptr, nullptr,
                    "[SOCKS] Address type not supported"},
        FailureCase{"OtherCode", Method::NoAuth, 9, Shape::Whole, nullptr, nullptr,
                    "[SOCKS] Unknown SOCKS server failure"},
        FailureCase{"ShortReply", Method::NoAuth, 0, Shape::Short, nullptr, nullptr,
                    "[SOCKS] Unknown SOCKS server failure"},
        FailureCase{"PasswordAskedButNotOffered", Method::Password, 0, Shape::Whole, nullptr, nullptr,
                    "[SOCKS] Authentication method incorrect"},
        FailureCase{"MethodRefused", Method::Refuse, 0, Shape::Whole, "proxyuser", "proxypass",
                    "[SOCKS] Authentication method incorrect"},
        FailureCase{"WrongPassword", Method::Password, 0, Shape::Whole, "proxyuser", "wrong",
                    "[SOCKS] Authorization failure"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionSocks, ProxyNotListening)
{
    uint16_t port = 0;
    {
        // The inner block destroys the proxy before the session connects, which leaves a port
        // number that was valid a moment ago and has no proxy behind it.
        Socks5Proxy gone;
        ASSERT_TRUE(gone.Start());
        port = gone.Port();
    }
    NetSession s;
    // Target port 9 plays no part, because the connect already fails at the proxy.
    s.SetConnectTarget("127.0.0.1", 9, "127.0.0.1", port, nullptr, nullptr);
    s.Connect();
    ASSERT_TRUE(s.RunUntil([&] { return s.Called("Disconnected()"); }));
    // The exclamation mark matters: this text is for the proxy itself being unreachable, while
    // "[SOCKS] Connection refused" without it is the proxy's reply code 5.
    EXPECT_EQ(s.LastConnectError(), "[SOCKS] Connection refused!");
}

}  // namespace kestrin
