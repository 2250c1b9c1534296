/*
 * Talks to a Socks5Proxy over loopback in hand-built SOCKS5 bytes, then checks the bytes that come
 * back and what the proxy recorded about the session. The fixture starts a TestServer as the
 * target, and the test starts the proxy with its own options before it connects a client. Some
 * tests wait for each reply before they go on; others send greeting and request in one write and
 * read the replies as one string. In that string the method reply takes bytes 0 and 1 and the next
 * reply starts at byte 2.
 */
#include "testserver/tests/ClientSide.h"
#include "testserver/tests/LoopbackClient.h"
#include "testserver/Socks5Proxy.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {

using namespace std::chrono_literals;
using Bytes = std::string;

// Takes ints so that values such as 0xFF or port >> 8 need no cast at the call; only the low eight
// bits of each are kept.
Bytes B(std::initializer_list<int> bytes)
{
    Bytes out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

// Version, command, a reserved zero, address type 1, four address bytes, then the port with its
// high byte first: port 80 ends in 0, 80. Command 1 is CONNECT and 2 is BIND.
Bytes ConnectIpv4(uint16_t port, int command = 1)
{
    return B({5, command, 0, 1, 127, 0, 0, 1, port >> 8, port & 0xFF});
}

// Address type 3 puts a length byte before the name, 9 for "localhost", so a host must not be
// longer than 255 bytes.
Bytes ConnectName(const std::string& host, uint16_t port)
{
    return B({5, 1, 0, 3, static_cast<int>(host.size())}) + host + B({port >> 8, port & 0xFF});
}

// The password message has a version of its own, 1 and not 5, and a length byte before each part.
// Empty user and password give 1, 0, 0.
Bytes Credentials(const std::string& user, const std::string& password)
{
    return B({1, static_cast<int>(user.size())}) + user + B({static_cast<int>(password.size())}) + password;
}

class Socks5ProxyTest : public ::testing::Test {
protected:
    // The server gets the default key because ExpectRelay scrambles with that same key; change
    // both together.
    void SetUp() override
    {
        TestServer::Options o;
        o.key = ProtocolKey::Default();
        target = std::make_unique<TestServer>(o);
        ASSERT_TRUE(target->Start());
    }

    // Call this before proxy->Port(), as there is no proxy object until then.
    void StartProxy(Socks5Proxy::Options o)
    {
        proxy = std::make_unique<Socks5Proxy>(o);
        std::string error;
        ASSERT_TRUE(proxy->Start(&error)) << error;
    }

    // A command line through the relay reaches the game server.
    void ExpectRelay(LoopbackClient& c, const std::string& command)
    {
        // The command also goes into a pattern between ^ and $, so it should hold no characters
        // with a special meaning there.
        ASSERT_TRUE(c.Write(ClientSide::Scramble(command, ProtocolKey::Default().Standard(), false) + "\t\n"));
        EXPECT_TRUE(target->WaitForLine("^" + command + "$", 2000ms));
    }

    // Members are destroyed in reverse order, so the proxy goes before the server it relays to.
    std::unique_ptr<TestServer> target;
    std::unique_ptr<Socks5Proxy> proxy;
};

TEST_F(Socks5ProxyTest, AcceptsWithoutAuthenticationAndRelays)
{
    StartProxy({});
    LoopbackClient c(proxy->Port());
    ASSERT_TRUE(c.Write(B({5, 1, 0})));
    EXPECT_EQ(c.Read(2), B({5, 0}));
    ASSERT_TRUE(c.Write(ConnectIpv4(target->Port())));
    // Ten bytes are a whole IPv4 reply: four of head, four of address, two of port. Only the head
    // is compared, since the bound port varies.
    Bytes reply = c.Read(10);
    ASSERT_EQ(reply.size(), 10u);
    EXPECT_EQ(reply.substr(0, 4), B({5, 0, 0, 1}));
    ExpectRelay(c, "812 look");

    auto s = proxy->Sessions();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].offeredMethods, std::vector<uint8_t>{0});
    EXPECT_FALSE(s[0].authTried);
    EXPECT_EQ(s[0].host, "127.0.0.1");
    EXPECT_EQ(s[0].port, target->Port());
    EXPECT_TRUE(s[0].relayed);
}

TEST_F(Socks5ProxyTest, RelaysToADomainName)
{
    StartProxy({});
    LoopbackClient c(proxy->Port());
    // Offers password first and no authentication second. The proxy still picks 0, and the session
    // keeps the methods in the order they were offered.
    ASSERT_TRUE(c.Write(B({5, 2, 2, 0})));
    EXPECT_EQ(c.Read(2), B({5, 0}));
    ASSERT_TRUE(c.Write(ConnectName("localhost", target->Port())));
    EXPECT_EQ(c.Read(10).substr(0, 2), B({5, 0}));
    ExpectRelay(c, "1 who");
    // The session records the name as the client sent it, not the address it resolved to.
    EXPECT_EQ(proxy->Sessions()[0].host, "localhost");
    EXPECT_EQ(proxy->Sessions()[0].offeredMethods, (std::vector<uint8_t>{2, 0}));
}

struct AuthCase {
    const char* name;
    std::string user;
    std::string password;
    int status;
};

// Uses WithParamInterface instead of TestWithParam because the fixture already derives from
// ::testing::Test, and a second such base would be ambiguous.
class Socks5Auth : public Socks5ProxyTest, public ::testing::WithParamInterface<AuthCase> {};

// The client offers only method 0, yet the proxy answers 2 and goes on to read credentials. Status
// 0 leads on to a working relay, while status 1 must be followed by a close with no further bytes.
TEST_P(Socks5Auth, AsksForThePasswordEvenWhenNotOffered)
{
    Socks5Proxy::Options o;
    o.method = Socks5Proxy::Method::Password;
    o.user = "hero";
    o.password = "s3cret";
    StartProxy(o);
    LoopbackClient c(proxy->Port());
    ASSERT_TRUE(c.Write(B({5, 1, 0})));
    EXPECT_EQ(c.Read(2), B({5, 2}));
    ASSERT_TRUE(c.Write(Credentials(GetParam().user, GetParam().password)));
    EXPECT_EQ(c.Read(2), B({1, GetParam().status}));
    // Waits until the session has reached the Auth stage before its user and password are read.
    ASSERT_TRUE(proxy->WaitForStage(1, Socks5Proxy::Stage::Auth, 2000ms));
    auto s = proxy->Sessions()[0];
    EXPECT_EQ(s.user, GetParam().user);
    EXPECT_EQ(s.password, GetParam().password);
    // The session keeps the password for tests to compare, but the log must not show it.
    for (const auto& line : proxy->LogText())
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    if (GetParam().status == 0) {
        ASSERT_TRUE(c.Write(ConnectIpv4(target->Port())));
        EXPECT_EQ(c.Read(10).substr(0, 2), B({5, 0}));
        ExpectRelay(c, "7 look");
    } else {
        std::string rest;
        EXPECT_TRUE(c.ReadToEnd(rest, 2000));
        EXPECT_EQ(rest, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Credentials, Socks5Auth,
                         ::testing::Values(AuthCase{"Right", "hero", "s3cret", 0},
                                           AuthCase{"WrongPassword", "hero", "s3cre", 1},
                                           AuthCase{"WrongUser", "her0", "s3cret", 1},
                                           AuthCase{"Empty", "", "", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// 0xFF is the SOCKS5 answer for "no acceptable method". ReadToEnd returns true only if the peer
// closed, so this also checks that the proxy hangs up.
TEST_F(Socks5ProxyTest, RefusesEveryMethod)
{
    Socks5Proxy::Options o;
    o.method = Socks5Proxy::Method::Refuse;
    StartProxy(o);
    LoopbackClient c(proxy->Port());
    ASSERT_TRUE(c.Write(B({5, 2, 2, 0})));
    std::string got;
    EXPECT_TRUE(c.ReadToEnd(got, 2000));
    EXPECT_EQ(got, B({5, 0xFF}));
}

class Socks5ReplyCodes : public Socks5ProxyTest, public ::testing::WithParamInterface<int> {};

TEST_P(Socks5ReplyCodes, AnswersConnectWithTheCodeAndCloses)
{
    Socks5Proxy::Options o;
    o.replyCode = static_cast<uint8_t>(GetParam());
    StartProxy(o);
    LoopbackClient c(proxy->Port());
    // Both messages go out in one write, so the proxy must not lose bytes that arrive behind the
    // greeting. The client then reads 2 + 10 = 12 bytes, with the reply code at index 3.
    ASSERT_TRUE(c.Write(B({5, 1, 0}) + ConnectIpv4(target->Port())));
    std::string got;
    EXPECT_TRUE(c.ReadToEnd(got, 2000));
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(got.substr(0, 4), B({5, 0, 5, GetParam()}));
    EXPECT_FALSE(proxy->Sessions()[0].relayed);
    // A configured code is answered without any connection to the target.
    EXPECT_EQ(target->ConnectionCount(), 0);
}

// The standard defines 1 to 8 as failures; 9 and 255 lie outside that set and must go out
// unchanged.
INSTANTIATE_TEST_SUITE_P(Codes, Socks5ReplyCodes, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 255));

struct FaultCase {
    const char* name;
    Bytes request;   // after the greeting
    int code;
};

class Socks5Faults : public Socks5ProxyTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Socks5Faults, RequestsItCannotServe)
{
    StartProxy({});
    LoopbackClient c(proxy->Port());
    ASSERT_TRUE(c.Write(B({5, 1, 0}) + GetParam().request));
    std::string got;
    EXPECT_TRUE(c.ReadToEnd(got, 4000));
    ASSERT_EQ(got.size(), 12u);
    // Plain char may be signed, so the cast keeps a code above 127 from turning negative in the
    // comparison.
    EXPECT_EQ(static_cast<unsigned char>(got[3]), GetParam().code);
}

// Binds a port the system picks but never listens on it, so connections to it are refused while no
// other program can take it. The caller must keep fd open for as long as it needs the port, then
// close it.
uint16_t PortWithoutListener(int& fd)
{
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// Command 2 gives code 7, command not supported. Address type 4 with its sixteen bytes gives code
// 8, address type not supported.
INSTANTIATE_TEST_SUITE_P(
    Requests, Socks5Faults,
    ::testing::Values(FaultCase{"Bind", ConnectIpv4(80, 2), 7},
                      FaultCase{"Ipv6", B({5, 1, 0, 4}) + Bytes(16, '\0') + B({0, 80}), 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Socks5ProxyTest, TargetThatRefusesGivesCodeFive)
{
    int bound = -1;
    uint16_t port = PortWithoutListener(bound);
    StartProxy({});
    LoopbackClient c(proxy->Port());
    ASSERT_TRUE(c.Write(B({5, 1, 0}) + ConnectIpv4(port)));
    std::string got;
    EXPECT_TRUE(c.ReadToEnd(got, 4000));
    ::close(bound);
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(got[3], 5);
}

// One way to deform a reply: shape says how, and stage says which of the proxy's replies it
// applies to.
struct ShapeCase {
    const char* name;
    Socks5Proxy::Shape shape;
    Socks5Proxy::Stage stage;
    bool password;
    Bytes head;          // first bytes the client reads
    std::size_t total;   // all it reads before the proxy closes or goes quiet
    bool closes;
};

class Socks5Shapes : public Socks5ProxyTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Socks5Shapes, ReplyArrivesInThatShape)
{
    const auto& p = GetParam();
    Socks5Proxy::Options o;
    o.shape = p.shape;
    o.shapeStage = p.stage;
    if (p.password) {
        o.method = Socks5Proxy::Method::Password;
        o.user = "u";
        o.password = "p";
    }
    StartProxy(o);
    LoopbackClient c(proxy->Port());
    // Only method 2 is offered, even in the cases without a password, where the proxy still
    // answers 0.
    ASSERT_TRUE(c.Write(B({5, 1, 2}) + (p.password ? Credentials("u", "p") : "") + ConnectIpv4(target->Port())));
    std::string got;
    if (p.closes) {
        EXPECT_TRUE(c.ReadToEnd(got, 2000));
    } else {
        // Read stops at the expected count, so QuietFor has to show that no more follows. It also
        // fails on a close, because poll reports a closed peer as readable. With a total of 0,
        // Read returns at once and the check rests on QuietFor alone.
        got = c.Read(p.total, 2000);
        EXPECT_TRUE(c.QuietFor(150));
    }
    EXPECT_EQ(got.size(), p.total);
    // The bound port of a success reply varies; compare the head.
    EXPECT_EQ(got.substr(0, p.head.size()), p.head);
    // A split reply is still complete, so the connection must relay afterwards; a short or silent
    // one never gets that far.
    if (p.shape == Socks5Proxy::Shape::Split)
        ExpectRelay(c, "3 look");
}

// Short sends half of the chosen reply and closes: 1 of 2 bytes for the method, 2 + 1 = 3 for
// auth, 2 + 5 = 7 for connect. Split loses nothing, so with a password the total is 2 + 2 + 10 =
// 14. Silent leaves just the replies of earlier stages, 0 or 2 bytes, and keeps the connection
// open.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Socks5Shapes,
    ::testing::Values(
        ShapeCase{"ShortMethod", Socks5Proxy::Shape::Short, Socks5Proxy::Stage::Method, false, B({5}), 1, true},
        ShapeCase{"ShortAuth", Socks5Proxy::Shape::Short, Socks5Proxy::Stage::Auth, true, B({5, 2, 1}), 3, true},
        ShapeCase{"ShortConnect", Socks5Proxy::Shape::Short, Socks5Proxy::Stage::Connect, false,
                  B({5, 0, 5, 0, 0, 1, 127}), 7, true},
        ShapeCase{"SplitConnect", Socks5Proxy::Shape::Split, Socks5Proxy::Stage::Connect, false,
                  B({5, 0, 5, 0, 0, 1, 127, 0, 0, 1}), 12, false},
        ShapeCase{"SplitAuth", Socks5Proxy::Shape::Split, Socks5Proxy::Stage::Auth, true,
                  B({5, 2, 1, 0, 5, 0, 0, 1}), 14, false},
        ShapeCase{"SilentMethod", Socks5Proxy::Shape::Silent, Socks5Proxy::Stage::Method, false, B({}), 0, false},
        ShapeCase{"SilentConnect", Socks5Proxy::Shape::Silent, Socks5Proxy::Stage::Connect, false, B({5, 0}), 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Socks5ProxyTest, StopsWhileClientsWaitOrRelay)
{
    Socks5Proxy::Options o;
    o.shape = Socks5Proxy::Shape::Silent;
    o.shapeStage = Socks5Proxy::Stage::Method;
    StartProxy(o);
    LoopbackClient silent(proxy->Port());
    ASSERT_TRUE(silent.Write(B({5, 1, 0})));
    ASSERT_TRUE(proxy->WaitForStage(1, Socks5Proxy::Stage::Method, 2000ms));
    // The session must still be held at the method stage, so that Stop is tried on a client that
    // is waiting.
    EXPECT_FALSE(proxy->WaitForStage(1, Socks5Proxy::Stage::Connect, 50ms));
    auto start = std::chrono::steady_clock::now();
    // Stop has to return quickly without the client hanging up first. Afterwards the client sees
    // the close and the port reads 0.
    proxy->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    std::string rest;
    EXPECT_TRUE(silent.ReadToEnd(rest, 2000));
    EXPECT_EQ(proxy->Port(), 0);
}

} // namespace

}  // namespace testserver
