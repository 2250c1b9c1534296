#include <atomic>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "kestrin/session/connection/tests/ConnectionFixture.h"
#include "kestrin/session/connection/tests/LoopbackPeer.h"

namespace kestrin {

namespace {

using namespace std::chrono_literals;

// Takes a list of ints so that zero bytes are kept; a std::string made from a plain literal would
// end at the first zero. The cast lets values above 127, such as 0xFF, go into a char.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// Nothing has to listen here, since the scripted proxy never dials it. In the request it travels
// high byte first: 4321 is 0x10E1, so 0x10 and then 0xE1.
const int kServerPort = 4321;

// What the proxy answers at each step; an empty answer means silence.
struct Script {
    const char* name;
    const char* user;
    const char* password;
    std::string greetingReply;
    // Sent only when the client offered the password method and greetingReply chose it.
    std::string authReply;
    std::string connectReply;
    const char* error; // expected last connect error; none: connected
};

void PrintTo(const Script& c, std::ostream* os) { *os << c.name; }

struct Seen {
    std::string greeting, auth, request;
    std::atomic<bool> greeted{false};  // the greeting was read; safe to look at from another thread
};

// Plays one proxy session on an accepted socket, then waits for the client to close.
void PlayProxy(LoopbackPeer& proxy, const Script& s, Seen& seen)
{
    int fd = proxy.Accept();
    if (fd < 0)
        return;
    // Three bytes are the whole greeting when the client offers one method: version, count 1,
    // method.
    seen.greeting = LoopbackPeer::Read(fd, 3);
    seen.greeted = true;
    if (!s.greetingReply.empty() && LoopbackPeer::Send(fd, s.greetingReply)) {
        // The password step needs both sides: method 2 offered by the client and chosen by the
        // script. In MethodMismatch the client offers 0 and the script answers 2, so authAsked is
        // false and the proxy goes straight on to wait for a request.
        bool authAsked = seen.greeting.size() == 3 && seen.greeting[2] == 2 && s.greetingReply == B({5, 2});
        bool go = !authAsked;
        if (authAsked) {
            seen.auth = LoopbackPeer::Read(fd, 2);
            if (seen.auth.size() == 2) {
                // The message is version, user length, user, password length, password. The extra
                // byte fetches the password length along with the user, so back() is the size of
                // the last read. For "user" and "secret" the three reads take 2, 5 and 6 bytes.
                // The casts keep lengths above 127 from turning negative.
                seen.auth += LoopbackPeer::Read(fd, static_cast<unsigned char>(seen.auth[1]) + 1u);
                seen.auth += LoopbackPeer::Read(fd, static_cast<unsigned char>(seen.auth.back()));
            }
            // After a refusal such as {1, 1} no request is read.
            go = !s.authReply.empty() && LoopbackPeer::Send(fd, s.authReply) && s.authReply == B({1, 0});
        }
        if (go) {
            seen.request = LoopbackPeer::Read(fd, 10);
            if (!s.connectReply.empty())
                LoopbackPeer::Send(fd, s.connectReply);
        }
    }
    // Keeps the socket open for up to 5 seconds, so a script with a missing or short answer looks
    // like silence to the client and not like a closed connection.
    LoopbackPeer::WaitClosed(fd, 5000);
    ::close(fd);
}

const std::string kOk = B({5, 0});
const std::string kAuth = B({5, 2});
const std::string kAuthOk = B({1, 0});
std::string Reply(int code) { return B({5, code, 0, 1, 127, 0, 0, 1, 0x10, 0xE1}); }

std::vector<Script> Scripts()
{
    // The rows also fix which fault wins. {5, 5} is too short for a full reply but still reports
    // code 5, and a reply of version 4 with code 4 reports that code, while version 4 with code 0
    // is an unknown failure.
    std::vector<Script> v = {
        {"NoAuthentication", "", "", kOk, "", Reply(0), nullptr},
        {"UserAndPassword", "user", "secret", kAuth, kAuthOk, Reply(0), nullptr},
        {"EmptyPasswordOffersNoAuthentication", "user", "", kOk, "", Reply(0), nullptr},
        {"MethodMismatch", "", "", kAuth, "", "", "[SOCKS] Authentication method incorrect"},
        {"MethodRefused", "user", "secret", B({5, 0xFF}), "", "", "[SOCKS] Authentication method incorrect"},
        {"AuthFailure", "user", "secret", kAuth, B({1, 1}), "", "[SOCKS] Authorization failure"},
        {"ShortGreetingReply", "", "", B({5}), "", "", "[SOCKS] Authentication method incorrect"},
        {"SilentProxy", "", "", "", "", "", "[SOCKS] Authentication method incorrect"},
        {"SilentAfterConnectRequest", "", "", kOk, "", "", "[SOCKS] Unknown SOCKS server failure"},
        {"ShortConnectReply", "", "", kOk, "", B({5, 0, 0}), "[SOCKS] Unknown SOCKS server failure"},
        {"CutBoundAddress", "", "", kOk, "", B({5, 0, 0, 1, 127, 0}), "[SOCKS] Unknown SOCKS server failure"},
        {"WrongVersion", "", "", kOk, "", B({4, 0, 0, 1, 1, 2, 3, 4, 5, 6}), "[SOCKS] Unknown SOCKS server failure"},
        {"ShortRefusal", "", "", kOk, "", B({5, 5}), "[SOCKS] Connection refused"},
        {"WrongVersionRefusal", "", "", kOk, "", B({4, 4, 0, 1, 1, 2, 3, 4, 5, 6}), "[SOCKS] Host unreachable"},
        {"DomainBoundAddress", "", "", kOk, "", B({5, 0, 0, 3, 9}) + "localhost" + B({0, 80}), nullptr},
        {"IPv6BoundAddress", "", "", kOk, "", B({5, 0, 0, 4}) + std::string(16, '\1') + B({0, 80}), nullptr},
    };
    const char* messages[] = {
        "[SOCKS] General SOCKS server failure", "[SOCKS] Connection not allowed by ruleset",
        "[SOCKS] Network unreachable",          "[SOCKS] Host unreachable",
        "[SOCKS] Connection refused",           "[SOCKS] TTL expired",
        "[SOCKS] Command not supported",        "[SOCKS] Address type not supported",
    };
    static const char* names[] = {"Code1", "Code2", "Code3", "Code4", "Code5", "Code6", "Code7", "Code8", "Code9"};
    // Code 5 takes messages[4], "Connection refused". Code 9 lies past the eight messages and gets
    // the text for an unknown failure.
    for (int code = 1; code <= 9; ++code)
        v.push_back({names[code - 1], "", "", kOk, "", Reply(code),
                     code <= 8 ? messages[code - 1] : "[SOCKS] Unknown SOCKS server failure"});
    return v;
}

class Socks : public ConnectionFixture, public ::testing::WithParamInterface<Script> {};

TEST_P(Socks, ConnectsOrFailsWithTheProxysMessage)
{
    const Script& s = GetParam();
    LoopbackPeer proxy;
    Seen seen;
    std::thread peer([&] { PlayProxy(proxy, s, seen); });
    c.SetNetTimeouts(2000, 300);
    c.SetConnectTarget("127.0.0.1", kServerPort, "127.0.0.1", proxy.Port(), s.user, s.password);
    c.Connect();
    bool came = RunUntilEvents(1);
    c.Disconnect();
    peer.join();
    // Checked only after the join: a failed ASSERT returns at once, and destroying a thread that
    // is still joinable ends the whole program.
    ASSERT_TRUE(came);

    // The password method is expected only when both strings are non-empty. User "user" with an
    // empty password must therefore greet with 5, 1, 0.
    const bool auth = *s.user && *s.password;
    EXPECT_EQ(seen.greeting, B({5, 1, auth ? 2 : 0}));
    if (s.greetingReply == kAuth && auth) {
        EXPECT_EQ(seen.auth, B({1, static_cast<int>(strlen(s.user))}) + s.user
                                 + B({static_cast<int>(strlen(s.password))}) + s.password);
    }
    // Scripts that stop at the greeting or the password step leave this empty, so the bytes are
    // compared only when a request was read.
    if (!seen.request.empty()) {
        EXPECT_EQ(seen.request, B({5, 1, 0, 1, 127, 0, 0, 1, kServerPort >> 8, kServerPort & 0xFF}));
    }
    if (s.error) {
        EXPECT_EQ(events[0], Event::ConnectFailed);
        EXPECT_EQ(c.LastConnectError(), s.error);
    } else {
        EXPECT_EQ(events[0], Event::Connected);
        EXPECT_EQ(c.ConnectResult(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Connection, Socks, ::testing::ValuesIn(Scripts()),
                         [](const auto& info) { return std::string(info.param.name); });

class SocksStream : public ConnectionFixture {};

TEST_F(SocksStream, RecordsRightAfterTheReplyAreNotSwallowed)
{
    LoopbackPeer proxy;
    std::string record = Wire("&C=19&M=first");
    // The bound address is a name of length 4, "host", followed by port 80, and the record goes
    // out in the same send. A client that read past the end of the reply would lose the start of
    // the first message.
    Script s{"", "", "", kOk, "", B({5, 0, 0, 3, 4}) + "host" + B({0, 80}) + record, nullptr};
    Seen seen;
    std::thread peer([&] { PlayProxy(proxy, s, seen); });
    c.SetConnectTarget("127.0.0.1", kServerPort, "127.0.0.1", proxy.Port(), "", "");
    c.Connect();
    bool came = RunUntilMessages(1);
    c.Disconnect();
    peer.join();
    ASSERT_TRUE(came);
    EXPECT_EQ(c.messages[0], "&C=19&M=first");
}

// ClosedPort binds a port and gives it up again, so the TCP connect itself fails. The expected
// text ends in an exclamation mark, which tells it apart from the proxy's own refusal, code 5.
TEST_F(SocksStream, ProxyThatRefusesTheTcpConnect)
{
    c.SetConnectTarget("127.0.0.1", kServerPort, "127.0.0.1", LoopbackPeer::ClosedPort(), nullptr, nullptr);
    c.Connect();
    ASSERT_TRUE(RunUntilEvents(1));
    EXPECT_EQ(events[0], Event::ConnectFailed);
    EXPECT_EQ(c.LastConnectError(), "[SOCKS] Connection refused!");
}

TEST_F(SocksStream, DisconnectDoesNotWaitForASilentProxy)
{
    LoopbackPeer proxy;
    Script s{"", "", "", "", "", "", nullptr};
    Seen seen;
    std::thread peer([&] { PlayProxy(proxy, s, seen); });
    c.SetNetTimeouts(2000, 20000);
    c.SetConnectTarget("127.0.0.1", kServerPort, "127.0.0.1", proxy.Port(), nullptr, nullptr);
    c.Connect();
    auto deadline = std::chrono::steady_clock::now() + 3s;
    // Makes sure that Disconnect is called while the client is waiting for the method reply. The
    // deadline keeps a greeting that never comes from hanging the test.
    while (!seen.greeted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    auto start = std::chrono::steady_clock::now();
    c.Disconnect();
    // The proxy holds the socket open for up to 5 seconds, so a return within one second means
    // that Disconnect itself broke off the handshake.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(c.HasConnectThread());
    peer.join();
}

} // namespace

}  // namespace kestrin
