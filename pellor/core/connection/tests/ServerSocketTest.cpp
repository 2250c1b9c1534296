/*
 * Drives a real ServerSocket over loopback TCP and checks what reaches the game server, the record
 * sink and the owner. The far end is a TestServer, with a Socks5Proxy or a hand-scripted proxy in
 * front where SOCKS5 is tested. FakeHost stands in for the window and only notes the calls it
 * gets; Pump plays its message loop, polling the watched socket and calling OnReceive on the
 * test's own thread. A test therefore connects first, lets the far end act, then pumps until the
 * expected effect shows. Failed attempts and lost connections go through one shared check,
 * ExpectLossHandled.
 */
#include "pellor/core/connection/tests/LoopbackListener.h"
#include "platform/net/ProtocolKey.h"
#include "pellor/core/stream/ScrambleBuffer.h"
#include "pellor/core/stream/RecordSink.h"
#include "pellor/core/connection/ServerSocket.h"
#include "pellor/core/connection/ServerSocketHost.h"
#include "testserver/Socks5Proxy.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace pellor {
using namespace ::platform;

using testserver::TestServer;
using testserver::Socks5Proxy;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Notes each call and does nothing else: a reconnect timer armed here doesn't fire, so a test sees
// a single attempt per ConnectTo. The fields are plain, without locks, because Pump calls
// OnReceive on the thread that also reads them.
class FakeHost : public ServerSocketHost {
public:
    void PrintStatus(const std::string& text) override { printed.push_back(text); }
    void ShowDisconnected() override { ++disconnected; }
    void StartReconnectTimer(int delayMs) override { reconnects.push_back(delayMs); }
    void KillReconnectTimer() override { ++kills; }
    void WatchSocket(int fd) override { watched = fd; }
    void UnwatchSocket() override { watched = -1; }

    std::vector<std::string> printed;
    int disconnected = 0;
    std::vector<int> reconnects;
    int kills = 0;
    // The descriptor Pump polls; -1 means no watch, both at the start and after UnwatchSocket.
    int watched = -1;
};

class RecordLog : public RecordSink {
public:
    // Copies the text up to its terminating zero, so the log doesn't depend on the caller's buffer
    // after the call returns.
    void HandleRecord(char* text) override { records.emplace_back(text); }
    std::vector<std::string> records;
};

// The loop the window would run: the watched socket's data goes to OnReceive.
bool Pump(ServerSocket& socket, FakeHost& host, const std::function<bool()>& done, int limitMs = 3000)
{
    const auto end = Clock::now() + milliseconds(limitMs);
    // The watched descriptor is read afresh on each pass, because OnReceive may end the watch or a
    // new connection may replace it. The short waits (5 ms without a watch, 20 ms in poll) let
    // done() and the deadline be looked at again even when no data comes.
    while (!done() && Clock::now() < end) {
        if (host.watched < 0) {
            std::this_thread::sleep_for(milliseconds(5));
            continue;
        }
        pollfd p{host.watched, POLLIN, 0};
        // A close by the far end also makes poll return more than 0, so losses reach OnReceive the
        // same way as data.
        if (::poll(&p, 1, 20) > 0)
            socket.OnReceive();
    }
    // Asked once more, so a condition met by the last OnReceive counts even if the deadline has
    // just passed.
    return done();
}

// Builds the string byte by byte so that zeros survive: {5, 0} gives a string of length 2, where a
// plain literal would be cut at the zero.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out += char(b);
    return out;
}

void ScrambleBufferForTest(std::string& text)
{
    // Works in place with the same table MakeSocket hands to the socket; with a different one the
    // socket would not recover the record.
    ScrambleBuffer(text.data(), text.size(), ProtocolKey::FromProgramFolder().Standard());
}

// Both lines are expected in this order. The second announces fifteen seconds, which agrees with
// the 15000 ms that ExpectLossHandled requires of the timer.
const std::vector<std::string> kLossLines = {"【系统】失去与服务器的连接。\n", "【系统】十五秒后重新连接。\n"};

// Server, host and record log belong to the fixture and so outlive the socket, which is a local of
// the test body and holds pointers to the last two.
class ServerSocket_ : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    ServerSocket MakeSocket(ServerSocket::Counter counter = {})
    {
        // Has to stay a direct return of a temporary: ServerSocket can be neither copied nor
        // moved, and only guaranteed elision builds it in the caller's variable. A named local
        // would not compile.
        return ServerSocket(&host, &records, ProtocolKey::FromProgramFolder().Standard(), std::move(counter));
    }
    // firstLine is the index in host.printed of the first loss line. The tests pass 1 because
    // ConnectTo has already printed its "connecting" line at index 0.
    void ExpectLossHandled(std::size_t firstLine)
    {
        // Keeps the iterator range below inside the vector. A failed ASSERT leaves only this
        // helper; the calling test carries on.
        ASSERT_GE(host.printed.size(), firstLine + 2);
        EXPECT_EQ(std::vector<std::string>(host.printed.begin() + firstLine, host.printed.begin() + firstLine + 2),
                  kLossLines);
        EXPECT_GE(host.disconnected, 1);
        EXPECT_GE(host.kills, 1);
        ASSERT_FALSE(host.reconnects.empty());
        EXPECT_EQ(host.reconnects.back(), 15000);
        EXPECT_EQ(host.watched, -1);
    }

    TestServer server;
    FakeHost host;
    RecordLog records;
};

TEST_F(ServerSocket_, ConnectsSendsTheLoginLineAndHandsOnRecords)
{
    ServerSocket socket = MakeSocket();
    ASSERT_NE(socket.ConnectTo("127.0.0.1", server.Port()), 0);
    EXPECT_FALSE(socket.Closed);
    EXPECT_GE(host.watched, 0);
    ASSERT_EQ(host.printed.size(), 1u);
    EXPECT_EQ(host.printed[0], "【系统】正在连接服务器 127.0.0.1:" + std::to_string(server.Port()) + " ……\n");

    EXPECT_GT(socket.SendLogin("hero", "secret"), 0);
    auto login = server.WaitForLine("^login ");
    ASSERT_TRUE(login);
    // The login line holds the socket's own address, the client tag, the id and the password, then
    // two trailing spaces that are part of the expected text.
    EXPECT_EQ(login->text, "login " + socket.LocalAddress + " WG2.06 hero secret  ");

    ASSERT_TRUE(server.SendRecord("&C=19&M=你好"));
    ASSERT_TRUE(server.SendRecord("&C=24&R=0"));
    // The two records may arrive in one chunk or in several, so the wait is for their number and
    // not for a number of reads.
    ASSERT_TRUE(Pump(socket, host, [&] { return records.records.size() >= 2; }));
    EXPECT_EQ(records.records, (std::vector<std::string>{"&C=19&M=你好", "&C=24&R=0"}));
    EXPECT_TRUE(host.reconnects.empty());
}

TEST_F(ServerSocket_, ARefusedConnectionIsReportedAndRetriedLater)
{
    ServerSocket socket = MakeSocket();
    EXPECT_EQ(socket.ConnectTo("127.0.0.1", ClosedPort()), 0);
    EXPECT_TRUE(socket.Closed);
    ExpectLossHandled(1);
    EXPECT_EQ(socket.SendLine("812 look"), -1);
    EXPECT_EQ(socket.LastError(), ServerSocket::kErrNotConnected);
}

TEST_F(ServerSocket_, AHostWithoutAnAddressFailsTheAttempt)
{
    ServerSocket socket = MakeSocket();
    // No name: nothing to look up, and no query leaves the machine.
    EXPECT_EQ(socket.ConnectTo("", server.Port()), 0);
    ExpectLossHandled(1);
}

TEST_F(ServerSocket_, ALostConnectionArmsTheReconnect)
{
    ServerSocket socket = MakeSocket();
    ASSERT_NE(socket.ConnectTo("127.0.0.1", server.Port()), 0);
    // connect() can succeed while the connection still sits in the listen queue. Waiting until the
    // server has taken it makes sure CloseConnections has something to close.
    ASSERT_TRUE(server.WaitForConnections(1));
    server.CloseConnections();
    ASSERT_TRUE(Pump(socket, host, [&] { return host.disconnected > 0; }));
    EXPECT_TRUE(socket.Closed);
    ExpectLossHandled(1);
}

TEST_F(ServerSocket_, ANewConnectionDoesNotInheritHalfARecord)
{
    ServerSocket socket = MakeSocket();
    ASSERT_NE(socket.ConnectTo("127.0.0.1", server.Port()), 0);
    ASSERT_TRUE(server.WaitForConnections(1));
    ASSERT_TRUE(server.SendRaw("&C=1")); // no TAB: held for the rest of the record
    // The fragment must have been read into the stream before the second ConnectTo; otherwise
    // there would be nothing left over to inherit and the test would prove nothing.
    ASSERT_TRUE(Pump(socket, host, [&] { return socket.Stream.HeldBytes() > 0; }));
    ASSERT_NE(socket.ConnectTo("127.0.0.1", server.Port()), 0);
    ASSERT_TRUE(server.WaitForConnections(2));
    ASSERT_TRUE(server.SendRecord("&C=19&M=x"));
    ASSERT_TRUE(Pump(socket, host, [&] { return !records.records.empty(); }));
    // Had the held bytes survived the new connection, they would stand in front of this record and
    // the comparison would fail.
    EXPECT_EQ(records.records, std::vector<std::string>{"&C=19&M=x"});
}

struct StampCase {
    const char* line;
    bool stamps;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of StampCase.
// Without it the parameter would be printed as raw bytes, pointer value included.
void PrintTo(const StampCase& c, std::ostream* os) { *os << c.line; }

class SendStamps : public ServerSocket_, public ::testing::WithParamInterface<StampCase> {};

TEST_P(SendStamps, OnlyPlayerCommandsMoveTheSendStamp)
{
    int64_t now = 1000;
    ServerSocket socket = MakeSocket([&] { return now; });
    ASSERT_NE(socket.ConnectTo("127.0.0.1", server.Port()), 0);
    // Set after connecting, so that whatever the connect did to the stamp doesn't matter. The
    // clock then moves to 777: "812 look" must leave 777, "/tune ad" must leave 5.
    socket.SendStamp = 5;
    now = 777;
    EXPECT_GT(socket.SendLine(GetParam().line), 0);
    EXPECT_EQ(socket.SendStamp.load(), GetParam().stamps ? 777 : 5);
    // Every line has to arrive, stamped or not. It is used as a regular expression here, so a new
    // case with special characters would need escaping.
    EXPECT_TRUE(server.WaitForLine(std::string("^") + GetParam().line + "$"));
}

INSTANTIATE_TEST_SUITE_P(Lines, SendStamps,
                         ::testing::Values(StampCase{"812 look", true}, StampCase{"/tune ad", false},
                                           StampCase{"812 tune ad", false}, StampCase{"0 downloadskill 0 7", false},
                                           StampCase{"0look", true}));

TEST_F(ServerSocket_, AnEmptyLineSendsNothing)
{
    ServerSocket socket = MakeSocket();
    ASSERT_NE(socket.ConnectTo("127.0.0.1", server.Port()), 0);
    EXPECT_EQ(socket.SendLine(""), 0);
    EXPECT_GT(socket.SendLocate(812), 0);
    auto line = server.WaitForLine(".");
    ASSERT_TRUE(line);
    // The first line the server saw is the locate line: nothing came before it.
    EXPECT_EQ(line->text, "812 loc 0 12 12");
}

TEST_F(ServerSocket_, AnAttemptPastItsTimeLimitIsAbandoned)
{
    // The clock says the whole limit has gone right after the attempt began.
    int readings = 0;
    // The first reading is 1 ns and each later one is 5001 * 1000000 ns, so just under 5001 ms
    // seem to have passed against a limit of 5000. No real waiting is needed.
    ServerSocket socket = MakeSocket([&] { return ++readings == 1 ? int64_t(1) : int64_t(5001) * 1000000; });
    EXPECT_EQ(socket.ConnectTo("127.0.0.1", server.Port()), 0);
    ExpectLossHandled(1);
    // The attempt must be given up before a connection reaches the server, not merely reported as
    // failed afterwards.
    EXPECT_EQ(server.ConnectionCount(), 0);
}

// ---- SOCKS5 ----

struct ProxyCase {
    // Becomes the suffix of the test name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    Socks5Proxy::Options options;
    // What the client is told to present; what the proxy demands is in options.
    std::string user;
    std::string password;
    bool connects;
};

// The proxy's account is u1/p1 for every method. The shape applies to the reply of one stage, by
// default the connect reply: ProxyOptions(M::NoAuth, S::Short) shortens that one, and adding
// St::Method shortens the method reply instead.
Socks5Proxy::Options ProxyOptions(Socks5Proxy::Method method, Socks5Proxy::Shape shape = Socks5Proxy::Shape::Whole,
                                  Socks5Proxy::Stage stage = Socks5Proxy::Stage::Connect, uint8_t reply = 0)
{
    Socks5Proxy::Options o;
    o.method = method;
    o.user = "u1";
    o.password = "p1";
    o.shape = shape;
    o.shapeStage = stage;
    o.replyCode = reply;
    return o;
}

class ProxyCases : public ServerSocket_, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyCases, ConnectThroughTheProxyOrFail)
{
    Socks5Proxy proxy(GetParam().options);
    ASSERT_TRUE(proxy.Start());
    ServerSocket socket = MakeSocket();
    socket.SetProxy("127.0.0.1", proxy.Port(), GetParam().user, GetParam().password);
    const int result = socket.ConnectTo("127.0.0.1", server.Port());
    if (!GetParam().connects) {
        EXPECT_EQ(result, 0);
        // A failure at the proxy has to end in the same status lines, timer and unwatched socket
        // as a refused direct connection.
        ExpectLossHandled(1);
        return;
    }
    ASSERT_NE(result, 0);
    EXPECT_GT(socket.SendLogin("hero", "pw"), 0);
    ASSERT_TRUE(server.WaitForLine("^login .* WG2\\.06 hero pw  $"));
    ASSERT_TRUE(server.SendRecord("&C=19&M=via"));
    ASSERT_TRUE(Pump(socket, host, [&] { return !records.records.empty(); }));
    EXPECT_EQ(records.records[0], "&C=19&M=via");
    // Proves that the traffic really took the proxy, since a direct connection would pass the
    // checks above as well. Address type 1 is IPv4 in SOCKS5.
    const auto sessions = proxy.Sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].host, "127.0.0.1");
    EXPECT_EQ(sessions[0].port, server.Port());
    EXPECT_EQ(sessions[0].addressType, 1);
}

using M = Socks5Proxy::Method;
using S = Socks5Proxy::Shape;
using St = Socks5Proxy::Stage;
// Short replies must fail at either stage tried, while split ones must be put together and
// connect.
INSTANTIATE_TEST_SUITE_P(
    Socks5, ProxyCases,
    ::testing::Values(ProxyCase{"NoAuth", ProxyOptions(M::NoAuth), "", "", true},
                      ProxyCase{"Password", ProxyOptions(M::Password), "u1", "p1", true},
                      ProxyCase{"WrongPassword", ProxyOptions(M::Password), "u1", "bad", false},
                      ProxyCase{"PasswordAskedButNoUser", ProxyOptions(M::Password), "", "", false},
                      ProxyCase{"Refused", ProxyOptions(M::Refuse), "", "", false},
                      ProxyCase{"ConnectError", ProxyOptions(M::NoAuth, S::Whole, St::Connect, 5), "", "", false},
                      ProxyCase{"ShortConnectReply", ProxyOptions(M::NoAuth, S::Short), "", "", false},
                      ProxyCase{"ShortMethodReply", ProxyOptions(M::NoAuth, S::Short, St::Method), "", "", false},
                      ProxyCase{"SplitConnectReply", ProxyOptions(M::NoAuth, S::Split), "", "", true},
                      ProxyCase{"SplitAuthReply", ProxyOptions(M::Password, S::Split, St::Auth), "u1", "p1", true}),
    [](const ::testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

TEST_F(ServerSocket_, TheGreetingOffersUserAndPasswordOnlyWithAUser)
{
    for (const bool withUser : {false, true}) {
        SCOPED_TRACE(withUser ? "with a user" : "without a user");
        Socks5Proxy proxy(ProxyOptions(M::NoAuth));
        ASSERT_TRUE(proxy.Start());
        ServerSocket socket = MakeSocket();
        // The password is set in both passes, so the user name alone decides whether
        // authentication is offered. The proxy picks "no authentication" both times, which lets
        // the connect succeed whichever list was sent.
        socket.SetProxy("127.0.0.1", proxy.Port(), withUser ? "u1" : "", "p1");
        EXPECT_EQ(socket.UseProxyAuth, withUser ? 1 : 0);
        ASSERT_NE(socket.ConnectTo("127.0.0.1", server.Port()), 0);
        ASSERT_EQ(proxy.Sessions().size(), 1u);
        EXPECT_EQ(proxy.Sessions()[0].offeredMethods,
                  withUser ? std::vector<uint8_t>({2, 0}) : std::vector<uint8_t>({0}));
    }
}

TEST_F(ServerSocket_, ASilentProxyIsAbandonedAfterFiveSeconds)
{
    Socks5Proxy proxy(ProxyOptions(M::NoAuth, S::Silent, St::Method));
    ASSERT_TRUE(proxy.Start());
    ServerSocket socket = MakeSocket();
    socket.SetProxy("127.0.0.1", proxy.Port(), "", "");
    // Runs on the real clock, so the test takes about five seconds. The lower bound leaves 100 ms
    // for timer rounding, the upper one two seconds for a busy machine.
    const auto start = Clock::now();
    EXPECT_EQ(socket.ConnectTo("127.0.0.1", server.Port()), 0);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
    EXPECT_GE(took, 4900);
    EXPECT_LT(took, 7000);
    ExpectLossHandled(1);
}

// A proxy that answers with fixed bytes, for replies the stand-in never sends.
class ScriptedProxy {
public:
    // With an auth reply the proxy expects the greeting with a user and the
    // request for user "u1", password "p1".
    ScriptedProxy(std::string methodReply, std::string connectReply, std::string authReply = {})
        : methodReply_(std::move(methodReply)), connectReply_(std::move(connectReply)),
          authReply_(std::move(authReply))
    {
        // Listening starts before the thread and before the constructor returns, so Port() is
        // valid at once and a client can connect even if Serve has not run yet.
        listener_ = ListenLoopback(&port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedProxy()
    {
        // The order matters: the flag ends the loops in Serve, join waits for that, and only then
        // is the listener closed, so it is not closed while the thread polls it.
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    uint16_t Port() const { return port_; }

private:
    // Reads count bytes and discards them; false if the client closes or the proxy is being
    // stopped first. Asking for no more than what is left keeps the start of the next message in
    // the socket.
    bool ReadSome(int fd, std::size_t count)
    {
        char buffer[64];
        std::size_t have = 0;
        while (have < count && !stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - have), 0);
            if (n <= 0)
                return false;
            have += std::size_t(n);
        }
        return have == count;
    }
    // Serves a single client. Each wait is a short poll, so the destructor is not held up when
    // nobody connects or a client goes quiet.
    void Serve()
    {
        int fd = -1;
        while (fd < 0 && !stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                fd = ::accept(listener_, nullptr, nullptr);
        }
        if (fd < 0)
            return;
        const bool auth = !authReply_.empty();
        // The greeting is version, method count and the methods: 3 bytes with one method, 4 with
        // two. The login is 1 + 1 + 2 + 1 + 2 = 7 bytes for u1/p1, and an IPv4 connect request is
        // 4 + 4 + 2 = 10.
        if (ReadSome(fd, auth ? 4 : 3)) {
            ::send(fd, methodReply_.data(), methodReply_.size(), MSG_NOSIGNAL);
            const bool authed = !auth || (ReadSome(fd, 7) &&
                                          ::send(fd, authReply_.data(), authReply_.size(), MSG_NOSIGNAL) > 0);
            if (authed && ReadSome(fd, 10))
                ::send(fd, connectReply_.data(), connectReply_.size(), MSG_NOSIGNAL);
        }
        // Holds the connection open until the test is over, so that the client sees the record and
        // not a close right behind it.
        while (!stop_)
            std::this_thread::sleep_for(milliseconds(10));
        ::close(fd);
    }

    std::string methodReply_;
    std::string connectReply_;
    std::string authReply_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct ReplyCase {
    const char* name;
    std::string methodReply;
    std::string connectReply; // followed by the game's first bytes
    bool connects;
    std::string authReply = {}; // empty: no user, no authentication
};

class ConnectReplies : public ServerSocket_, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ConnectReplies, AreReadToTheirLengthByAddressType)
{
    // The game's first record follows the reply directly.
    std::string record = "&C=19&M=ok";
    std::string wire = record;
    ScrambleBufferForTest(wire);
    // The TAB is added after scrambling because it marks the end of the record in plain form.
    // Reply and record go out in one send, so a handshake that read too much or too little would
    // damage the record.
    ScriptedProxy proxy(GetParam().methodReply, GetParam().connectReply + wire + "\t", GetParam().authReply);
    ServerSocket socket = MakeSocket();
    const bool auth = !GetParam().authReply.empty();
    socket.SetProxy("127.0.0.1", proxy.Port(), auth ? "u1" : "", auth ? "p1" : "");
    // Nothing has to listen on port 4000: the scripted proxy discards the request and plays the
    // game server itself.
    const int result = socket.ConnectTo("127.0.0.1", 4000);
    if (!GetParam().connects) {
        EXPECT_EQ(result, 0);
        return;
    }
    ASSERT_NE(result, 0);
    ASSERT_TRUE(Pump(socket, host, [&] { return !records.records.empty(); }));
    EXPECT_EQ(records.records[0], record);
}

const std::string kOk = Bytes({5, 0});
// 0x0F * 256 + 0xA0 = 3840 + 160 = 4000, high byte first.
const std::string kPort = Bytes({0x0F, 0xA0});

// The reply lengths differ by address type: IPv4 takes 4 + 4 + 2 = 10 bytes, the name 4 + 1 + 9 +
// 2 = 16 with its length byte, IPv6 4 + 16 + 2 = 22. Type 7 gives no length to read by, and method
// 1 was not offered, so both must fail.
INSTANTIATE_TEST_SUITE_P(
    Socks5, ConnectReplies,
    ::testing::Values(
        ReplyCase{"IPv4", kOk, Bytes({5, 0, 0, 1, 10, 0, 0, 1}) + kPort, true},
        ReplyCase{"DomainName", kOk, Bytes({5, 0, 0, 3, 9}) + "proxy.lan" + kPort, true},
        ReplyCase{"IPv6", kOk, Bytes({5, 0, 0, 4}) + std::string(16, '\x01') + kPort, true},
        // The version bytes of the replies are not checked: the method, the
        // status and the reply code decide, and each reply is still read whole.
        ReplyCase{"MethodReplyOfAnotherVersion", Bytes({4, 0}), Bytes({5, 0, 0, 1, 10, 0, 0, 1}) + kPort, true},
        ReplyCase{"ConnectReplyOfAnotherVersion", kOk, Bytes({4, 0, 0, 1, 10, 0, 0, 1}) + kPort, true},
        ReplyCase{"UnknownAddressType", kOk, Bytes({5, 0, 0, 7, 10, 0, 0, 1}) + kPort, false},
        ReplyCase{"AnotherMethod", Bytes({5, 1}), Bytes({5, 0, 0, 1, 10, 0, 0, 1}) + kPort, false},
        ReplyCase{"AuthReply", Bytes({5, 2}), Bytes({5, 0, 0, 1, 10, 0, 0, 1}) + kPort, true, Bytes({1, 0})},
        ReplyCase{"AuthReplyOfAnotherVersion", Bytes({5, 2}), Bytes({5, 0, 0, 1, 10, 0, 0, 1}) + kPort, true,
                  Bytes({5, 0})}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace pellor
