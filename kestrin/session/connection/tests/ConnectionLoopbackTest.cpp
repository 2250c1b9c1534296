/*
 * Runs a connection against a peer on the loopback address and checks what reaches each side. The
 * peer's bytes are read and cut into records on the connection thread, wait in the ring, and reach
 * the probe only while the test runs the event queue. Several tests rely on this: by holding back
 * the queue they fill the ring or leave old records lying in it. ConnectToPeer must come before
 * anything is sent, as it sets fd.
 */
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "kestrin/session/connection/tests/ConnectionFixture.h"
#include "kestrin/session/connection/tests/LoopbackPeer.h"
#include "kestrin/state/ProgramFlags.h"

namespace kestrin {

namespace {

using namespace std::chrono_literals;

class Loopback : public ConnectionFixture {
protected:
    void ConnectToPeer()
    {
        c.SetConnectTarget("127.0.0.1", peer.Port(), nullptr, 0, nullptr, nullptr);
        c.Connect();
        fd = peer.Accept();
        ASSERT_GE(fd, 0);
    }
    void TearDown() override
    {
        // The connection is shut down first, while the peer's end is still open; fd is -1 if the
        // test closed it already.
        ConnectionFixture::TearDown();
        if (fd >= 0)
            ::close(fd);
    }
    LoopbackPeer peer;
    int fd = -1;
};

TEST_F(Loopback, RecordsArriveDescrambledInOrderAndLinesReachThePeer)
{
    // Put in before connecting, so the zero count checked below shows that the connect dropped it.
    c.AddToBatch("0 downloadskill 0 x");
    ASSERT_GT(c.BatchCount(), 0);
    ConnectToPeer();
    ASSERT_TRUE(RunUntilEvents(1));
    EXPECT_EQ(events[0], Event::Connected);
    EXPECT_EQ(c.ConnectResult(), 1);
    EXPECT_EQ(c.BatchCount(), 0) << "the batch is emptied when a connection comes up";

    std::string a = Wire("&C=19&M=hello"), b = Wire("&C=30&M=\xC4\xE3\xBA\xC3");
    // The first five bytes of b arrive together with a, so the framer has to hold them until the
    // rest comes in a later receive.
    ASSERT_TRUE(LoopbackPeer::Send(fd, a + b.substr(0, 5)));
    ASSERT_TRUE(RunUntilMessages(1));
    ASSERT_TRUE(LoopbackPeer::Send(fd, b.substr(5)));
    ASSERT_TRUE(RunUntilMessages(2));
    EXPECT_EQ(c.messages[0], "&C=19&M=hello");
    EXPECT_EQ(c.messages[1], "&C=30&M=\xC4\xE3\xBA\xC3");

    c.SetCredentials("acct", "pw", "", "");
    EXPECT_EQ(c.SendCommandLine("look"), 1);
    std::string line = LoopbackPeer::ReadLine(fd);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\t');
    // Scrambling a second time gives the text back. The TAB is cut off first because it is the
    // record's end and not part of the scrambled text. Without a player the command goes out under
    // the number 0.
    EXPECT_EQ(Plain(line.substr(0, line.size() - 1)), "0 look");

    ::close(fd);
    fd = -1;
    ASSERT_TRUE(RunUntilEvents(2));
    EXPECT_EQ(events[1], Event::Closed);
}

TEST_F(Loopback, ConnectFailuresAreReportedWithTheirText)
{
    struct Case {
        std::string host;
        int port;
    };
    // The first case has a port on which nobody listens. The second uses the peer's open port, so
    // only the host name can make it fail: names are not looked up.
    for (const Case& k : {Case{"127.0.0.1", LoopbackPeer::ClosedPort()}, Case{"localhost", peer.Port()}}) {
        SCOPED_TRACE(k.host);
        // RunUntilEvents counts all events since the start, so the list must be empty before each
        // case.
        events.clear();
        c.SetConnectTarget(k.host.c_str(), k.port, nullptr, 0, nullptr, nullptr);
        c.Connect();
        ASSERT_TRUE(RunUntilEvents(1)) << k.host;
        EXPECT_EQ(events[0], Event::ConnectFailed) << k.host;
        EXPECT_EQ(c.LastConnectError(), "connect() SOCKET_ERROR Error!") << k.host << " (no name lookup)";
        EXPECT_EQ(c.ConnectResult(), 0);
    }
}

TEST_F(Loopback, RingWaitsForRoomInsteadOfOverwritingUnhandledRecords)
{
    ConnectToPeer();
    ASSERT_TRUE(RunUntilEvents(1));
    // With 1024 slots this makes 1124 records, 100 more than the ring can hold.
    const int total = ReceiveRing::kSlots + 100;
    std::string burst;
    for (int i = 0; i < total; ++i)
        burst += Wire("&C=38&Co=" + std::to_string(i));
    // Sends from its own thread, because the send can block once the connection thread stops
    // reading, and this thread must go on to run the queue.
    std::thread sender([&] { LoopbackPeer::Send(fd, burst); });
    ASSERT_TRUE(WaitPending(ReceiveRing::kSlots));
    // Gives the connection thread time to take a further record if it wrongly could.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(c.Ring().Pending(), ReceiveRing::kSlots) << "the thread must wait, not overwrite";
    // Handling the records frees their slots, which lets the waiting thread deliver the last 100.
    ASSERT_TRUE(RunUntilMessages(total));
    sender.join();
    for (int i = 0; i < total; ++i)
        ASSERT_EQ(c.messages[i], "&C=38&Co=" + std::to_string(i));
    EXPECT_EQ(c.Ring().Pending(), 0);
}

TEST_F(Loopback, ReconnectDropsWhatTheEarlierConnectionLeftQueued)
{
    ConnectToPeer();
    ASSERT_TRUE(RunUntilEvents(1));
    ASSERT_TRUE(LoopbackPeer::Send(fd, Wire("&C=19&M=old1") + Wire("&C=19&M=old2")));
    // Waits without running the queue, so both old records are still unhandled when the next
    // connect comes.
    ASSERT_TRUE(WaitPending(2));
    int first = fd;
    c.Connect(); // no player: a new connection replaces the old one
    fd = peer.Accept();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(LoopbackPeer::WaitClosed(first, 2000)) << "the old socket is closed";
    ::close(first);
    ASSERT_TRUE(LoopbackPeer::Send(fd, Wire("&C=19&M=new")));
    ASSERT_TRUE(RunUntilMessages(1));
    // Runs whatever is still queued, so that a late stale record or event would show up in the
    // checks below.
    queue.RunPending();
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0], "&C=19&M=new");
    // The two events are the Connected of each connection.
    ASSERT_EQ(events.size(), 2u) << "the old connection's end is not reported";
    EXPECT_EQ(events[1], Event::Connected);
    EXPECT_EQ(c.Ring().Pending(), 0) << "stale records give their slots back";
}

TEST_F(Loopback, UnfinishedRecordOfAnEndedConnectionIsNotJoinedToTheNext)
{
    ConnectToPeer();
    ASSERT_TRUE(RunUntilEvents(1));
    const std::string cut = Wire("&C=19&M=cut");
    // The peer closes after this, leaving a record without its end in the framer. If it were kept,
    // its bytes would be put in front of the next connection's first record.
    ASSERT_TRUE(LoopbackPeer::Send(fd, cut.substr(0, cut.size() - 1)));  // no TAB
    ::close(fd);
    fd = -1;
    ASSERT_TRUE(RunUntilEvents(2));
    ASSERT_EQ(events[1], Event::Closed);

    ConnectToPeer();
    ASSERT_TRUE(RunUntilEvents(3));
    ASSERT_TRUE(LoopbackPeer::Send(fd, Wire("&C=19&M=next")));
    ASSERT_TRUE(RunUntilMessages(1));
    EXPECT_EQ(c.messages, (std::vector<std::string>{"&C=19&M=next"}));
}

TEST_F(Loopback, DisconnectEndsAThreadThatWaitsForRingRoom)
{
    ConnectToPeer();
    ASSERT_TRUE(RunUntilEvents(1));
    std::string burst;
    // Ten records more than there are slots, and the queue is not run, so the connection thread
    // ends up waiting inside Put.
    for (int i = 0; i < ReceiveRing::kSlots + 10; ++i)
        burst += Wire("&C=38&Co=1");
    std::thread sender([&] { LoopbackPeer::Send(fd, burst); });
    ASSERT_TRUE(WaitPending(ReceiveRing::kSlots));
    auto start = std::chrono::steady_clock::now();
    // Has to wake that wait before the thread can be joined; otherwise it would hang here, as no
    // slot is ever released.
    c.Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_FALSE(c.HasConnectThread());
    ::shutdown(fd, SHUT_RDWR);
    // The shutdown above ends a send that is still blocked, so the join can return.
    sender.join();
}

TEST_F(Loopback, CloseSocketMakesTheThreadReportTheEnd)
{
    ConnectToPeer();
    ASSERT_TRUE(RunUntilEvents(1));
    // Returns 0 when it closed the socket and 1 when there was none left to close. The Closed
    // event still comes through the queue afterwards.
    EXPECT_EQ(c.CloseSocket(), 0);
    EXPECT_EQ(c.CloseSocket(), 1) << "closed already";
    ASSERT_TRUE(RunUntilEvents(2));
    EXPECT_EQ(events[1], Event::Closed);
    EXPECT_TRUE(LoopbackPeer::WaitClosed(fd, 2000));
}

TEST_F(Loopback, WithoutAHandlerTheConnectionFollowsItsOwnState)
{
    // With no handler set, the connected state must follow the connection's own events: on after
    // the connect, off after the peer closes.
    c.SetNetEventHandler(nullptr);
    ConnectToPeer();
    ASSERT_TRUE(queue.RunUntil([&] { return c.IsConnected(); }, 5s));
    ::close(fd);
    fd = -1;
    EXPECT_TRUE(queue.RunUntil([&] { return !c.IsConnected(); }, 5s));
}

TEST_F(Loopback, ConnectAnnouncesItselfUnlessTheFlagsSayOtherwise)
{
    const std::string standardReady = "$HIY\xA1\xBE\xCF\xB5\xCD\xB3\xA1\xBF\xB1\xEA\xD7\xBC\xCF\xDF\xC2\xB7\xD2\xD1\xBE\xCD\xD0\xF7$COM";
    const std::string connecting = "\xA1\xBE\xCF\xB5\xCD\xB3\xA1\xBF\xD5\xFD\xD4\xDA\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7 $COM\xA1\xAD\xA1\xAD";
    struct Case {
        const char* name;
        int* flag;
        std::vector<std::string> printed;
        bool connects;
    };
    // The second and third flags only suppress the connecting line, while the last one stops
    // Connect before it prints or opens anything.
    const Case cases[] = {
        {"plain", nullptr, {standardReady, connecting}, true},
        {"manual reconnect", &ManualReconnect, {standardReady}, true},
        {"splash frames", &PreLoginRender, {standardReady}, true},
        {"closing", &ClientClosing, {}, false},
    };
    c.SetConnectTarget("127.0.0.1", peer.Port(), nullptr, 0, nullptr, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.printed.clear();
        if (k.flag)
            *k.flag = 1;
        c.Connect();
        // The flags are global, so each is cleared at once to keep it out of the next case and the
        // other tests.
        if (k.flag)
            *k.flag = 0;
        EXPECT_EQ(c.printed, k.printed) << k.name;
        // When no connection is expected, a short wait of 100 ms is enough to see that none
        // arrives.
        int accepted = peer.Accept(k.connects ? 3000 : 100);
        EXPECT_EQ(accepted >= 0, k.connects) << k.name;
        if (accepted >= 0)
            ::close(accepted);
        c.Disconnect();
    }
}

} // namespace

}  // namespace kestrin
