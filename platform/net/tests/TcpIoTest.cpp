/*
 * Checks socket waits, address parsing and the SOCKS5 handshake without leaving the machine. Most
 * tests run on a connected socket pair: the code under test gets fds[0], while the test plays the
 * peer on fds[1], either from a second thread or by queueing its bytes beforehand. Threads are
 * joined before the test ends, since they use the descriptors and locals of the test body. Time
 * checks leave wide margins, so a slow machine does not fail them.
 */
#include "platform/net/NetCancel.h"
#include "platform/net/Socks5Client.h"
#include "platform/net/TcpIo.h"

#include <arpa/inet.h>
#include <chrono>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace platform {

namespace {

using namespace std::chrono_literals;
using Status = TcpIo::Status;

// Two connected stream ends; a stands for our side, b for the peer.
class Pair : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    void TearDown() override
    {
        // Both entries stay -1 when socketpair failed, and then there is nothing to close.
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void PeerSends(const std::string& s) { ASSERT_EQ(::send(fds[1], s.data(), s.size(), 0), (ssize_t)s.size()); }
    std::string PeerReads()
    {
        char buf[1024];
        // Takes what is already queued and does not wait, so call it once the client has returned.
        // One read suffices: the longest exchange here is 3 + 513 + 10 = 526 bytes.
        ssize_t n = ::recv(fds[1], buf, sizeof buf, MSG_DONTWAIT);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
    int fds[2] = {-1, -1};
};

TEST_F(Pair, ReadExactWaitsForEveryByteWithinTheLimit)
{
    std::thread peer([&] {
        ::send(fds[1], "ab", 2, 0);
        // The pause splits the data in two, so a single receive that returns "ab" cannot pass for
        // a full read.
        std::this_thread::sleep_for(20ms);
        ::send(fds[1], "cd", 2, 0);
    });
    char buf[4];
    std::size_t got = 0;
    EXPECT_EQ(TcpIo::ReadExact(fds[0], buf, 4, 2000, nullptr, &got), Status::Ok);
    peer.join();
    EXPECT_EQ(std::string(buf, got), "abcd");
}

TEST_F(Pair, ReadExactReportsTimeOutAndEndWithWhatCame)
{
    PeerSends("xy");
    char buf[4];
    std::size_t got = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TcpIo::ReadExact(fds[0], buf, 4, 100, nullptr, &got), Status::Timeout);
    // Ten milliseconds under the limit, to allow for rounding in the wait.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
    // The two bytes have been taken from the socket even though the read timed out.
    EXPECT_EQ(got, 2u);

    PeerSends("z");
    ::shutdown(fds[1], SHUT_WR);
    // The count starts anew with each call: only "z" arrives before the end of the stream, so got
    // becomes 1 and not 3.
    EXPECT_EQ(TcpIo::ReadExact(fds[0], buf, 4, 2000, nullptr, &got), Status::Closed);
    EXPECT_EQ(got, 1u);
}

TEST_F(Pair, CancelEndsEveryWaitAtOnce)
{
    NetCancel cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(20ms);
        cancel.Cancel();
    });
    char buf[1];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TcpIo::ReadExact(fds[0], buf, 1, 20000, &cancel), Status::Cancelled);
    // Far below the 20 second limit, so the wait can only have ended through the cancel.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    canceller.join();
    EXPECT_EQ(TcpIo::Receive(fds[0], buf, 1, &cancel), -1);
    // The token stays cancelled, and it wins even though the socket could be written to at once.
    EXPECT_EQ(TcpIo::WaitWritable(fds[0], 1000, &cancel), Status::Cancelled);
}

TEST_F(Pair, ShutdownWakesAReceive)
{
    std::thread closer([&] {
        std::this_thread::sleep_for(20ms);
        // Shutdown keeps the descriptor open, so the receiving thread never holds a reused number
        // and TearDown still closes it.
        TcpIo::Shutdown(fds[0]);
    });
    char buf[8];
    EXPECT_EQ(TcpIo::Receive(fds[0], buf, sizeof buf, nullptr), 0);
    closer.join();
}

TEST(TcpIo, ConnectsToALoopbackListenerAndFailsWhereNoneListens)
{
    int l = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays 0, which lets the system pick a free one; getsockname then tells which.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(l, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    const uint16_t port = ntohs(a.sin_port);

    in_addr loop{};
    ASSERT_TRUE(TcpIo::ParseIPv4("127.0.0.1", &loop));
    int fd = -1;
    EXPECT_EQ(TcpIo::Connect(loop, port, 2000, nullptr, &fd), Status::Ok);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(TcpIo::WriteAll(fd, "hi", 2, 1000, nullptr), Status::Ok);
    TcpIo::Close(fd);
    ::close(l);

    // With the listener closed the same port refuses the connection. fd still holds the old number
    // here, so the next check proves that it is overwritten with -1.
    EXPECT_EQ(TcpIo::Connect(loop, port, 2000, nullptr, &fd), Status::Error);
    EXPECT_EQ(fd, -1);
}

TEST(TcpIo, AddressesParseOnlyInDottedFormUnlessLookedUp)
{
    in_addr a{};
    EXPECT_TRUE(TcpIo::ParseIPv4("10.1.2.3", &a));
    // One byte for each part, the first one highest: 10, 1, 2, 3 give 0A 01 02 03.
    EXPECT_EQ(ntohl(a.s_addr), 0x0A010203u);
    EXPECT_FALSE(TcpIo::ParseIPv4("localhost", &a));
    EXPECT_FALSE(TcpIo::ParseIPv4("", &a));
    EXPECT_TRUE(TcpIo::ResolveIPv4("10.1.2.3", &a));
    EXPECT_FALSE(TcpIo::ResolveIPv4("", &a));
}

TEST(TcpIo, BoundedLookupEndsOnCancelAndStillTakesTheDottedForm)
{
    in_addr a{};
    NetCancel cancel;
    cancel.Cancel();
    auto start = std::chrono::steady_clock::now();
    // A name cannot be looked up once cancelled, however long the limit.
    EXPECT_FALSE(TcpIo::ResolveIPv4Within("host.invalid", 60000, &cancel, &a));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The dotted form needs no lookup, so it succeeds even with a cancelled token.
    EXPECT_TRUE(TcpIo::ResolveIPv4Within("10.1.2.3", 60000, &cancel, &a));
    EXPECT_EQ(ntohl(a.s_addr), 0x0A010203u);
    EXPECT_FALSE(TcpIo::ResolveIPv4Within("localhost", 0, nullptr, &a));
    EXPECT_FALSE(TcpIo::ResolveIPv4Within("", 1000, nullptr, &a));
    in_addr b{};
    ASSERT_TRUE(TcpIo::ResolveIPv4Within("localhost", 10000, nullptr, &b));
    EXPECT_EQ(ntohl(b.s_addr) >> 24, 127u);
}

// ---- SOCKS5 over a socket pair ----

class Socks5 : public Pair {};

TEST_F(Socks5, OverlongCredentialsAreRefusedBeforeTheyAreSent)
{
    // The peer's answer is queued before the client starts, so no second thread is needed. Method
    // 2 asks for a user name and password.
    PeerSends(std::string("\x05\x02", 2));
    in_addr t{};
    int code = -1;
    // Lengths travel in one byte, so 255 is the longest that fits and 256 is one too many.
    std::string user(256, 'u');
    EXPECT_EQ(Socks5Client::Connect(fds[0], t, 80, user, "pw", 1000, nullptr, &code),
              Socks5Client::Result::CredentialsTooLong);
    EXPECT_EQ(PeerReads(), std::string("\x05\x01\x02", 3)) << "only the greeting went out";
}

TEST_F(Socks5, LongestCredentialsAreSentWithTheirLengths)
{
    std::string user(255, 'u'), pass(255, 'p');
    PeerSends(std::string("\x05\x02\x01\x00", 4) + std::string("\x05\x00\x00\x01\x01\x02\x03\x04\x00\x50", 10));
    in_addr t{};
    ASSERT_TRUE(TcpIo::ParseIPv4("1.2.3.4", &t));
    int code = -1;
    // Port 0x1F90 has two different bytes, so a swapped byte order would show in the request's
    // last two, 1F 90.
    EXPECT_EQ(Socks5Client::Connect(fds[0], t, 0x1F90, user, pass, 1000, nullptr, &code), Socks5Client::Result::Ok);
    std::string sent = PeerReads();
    std::string expect = std::string("\x05\x01\x02", 3) + "\x01\xFF" + user + "\xFF" + pass
                         + std::string("\x05\x01\x00\x01\x01\x02\x03\x04\x1F\x90", 10);
    EXPECT_EQ(sent, expect);
}

TEST_F(Socks5, ReplyCodeIsHandedBack)
{
    // No login is asked for, and the reply stops after four bytes with code 4. The client has to
    // report the refusal without waiting for an address.
    PeerSends(std::string("\x05\x00", 2) + std::string("\x05\x04\x00\x01", 4));
    in_addr t{};
    int code = 0;
    EXPECT_EQ(Socks5Client::Connect(fds[0], t, 1, "", "", 1000, nullptr, &code),
              Socks5Client::Result::ConnectRejected);
    EXPECT_EQ(code, 4);
}

} // namespace

}  // namespace platform
