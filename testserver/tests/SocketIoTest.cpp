#include "testserver/SocketIo.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testserver {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A connected loopback pair: a sender with a large send buffer and a reader
// with a small receive buffer, so the sender's writes wait on the reader.
class SendPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        int listener = SocketIo::ListenLoopback(0, &error);
        ASSERT_GE(listener, 0) << error;
        reader = ::socket(AF_INET, SOCK_STREAM, 0);
        int small = 8 * 1024;
        ::setsockopt(reader, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(SocketIo::LocalPort(listener));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(reader, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        sender = ::accept(listener, nullptr, nullptr);
        ::close(listener);
        ASSERT_GE(sender, 0);
        SocketIo::PrepareConnection(sender);
        int large = 256 * 1024;
        ::setsockopt(sender, SOL_SOCKET, SO_SNDBUF, &large, sizeof large);
    }
    void TearDown() override
    {
        SocketIo::CloseFd(sender);
        SocketIo::CloseFd(reader);
    }

    int sender = -1;
    int reader = -1;
};

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

// A reader that keeps taking bytes, however slowly, is waited for: the limit
// counts only time in which the peer took nothing.
TEST_F(SendPair, ASlowReaderGetsEveryByte)
{
    const std::string bytes = Pattern(768 * 1024);
    std::string got;
    std::thread slow([&] {
        char buf[4096];
        const auto limit = Clock::now() + 20s;
        while (got.size() < bytes.size() && Clock::now() < limit) {
            pollfd p{reader, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1)
                continue;
            ssize_t n = ::recv(reader, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(10ms);
        }
    });
    std::string why;
    const bool sent = SocketIo::SendAll(sender, bytes, 500, &why);
    slow.join();
    EXPECT_TRUE(sent) << why;
    EXPECT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes) << "the bytes arrived changed";
}

TEST_F(SendPair, AReaderThatStopsEndsTheSendSoonAfterTheLimit)
{
    const std::string bytes = Pattern(8 * 1024 * 1024);
    std::string why;
    const auto start = Clock::now();
    EXPECT_FALSE(SocketIo::SendAll(sender, bytes, 300, &why));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 2000ms);
    EXPECT_NE(why.find("took nothing for"), std::string::npos) << why;
}

TEST_F(SendPair, ABrokenConnectionEndsTheSendAtOnce)
{
    SocketIo::CloseFd(reader);
    std::string why;
    const auto start = Clock::now();
    bool sent = true;
    // The first write after the peer left may still be taken; the next fails.
    for (int i = 0; i < 10 && sent; ++i) {
        sent = SocketIo::SendAll(sender, Pattern(64 * 1024), 5000, &why);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(sent);
    EXPECT_LT(Clock::now() - start, 2000ms);
    EXPECT_FALSE(why.empty());
}

} // namespace

}  // namespace testserver
