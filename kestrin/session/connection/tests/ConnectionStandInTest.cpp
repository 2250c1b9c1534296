// Against the stand-in server and proxy: what they log is what the game
// server would see.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "kestrin/session/connection/tests/ConnectionFixture.h"
#include "testserver/Socks5Proxy.h"
#include "testserver/TestServer.h"

using namespace testserver;

namespace kestrin {

namespace {

using namespace std::chrono_literals;

// Owns the server and keeps both ends in the same mode: the graphic flag goes into the server's
// options and also selects the name given to the client, from which the client takes its own mode.
class StandInBase : public ConnectionFixture {
protected:
    void StartServer(bool graphic)
    {
        TestServer::Options o;
        o.graphic = graphic;
        o.key = ProtocolKey::Default();
        server = std::make_unique<TestServer>(o);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        // A graphic server is chosen by its name.
        c.SetServerName(graphic ? "1\xCD\xBC\xCE\xC4\xB7\xFE" : "1\xB1\xEA\xD7\xBC\xB7\xFE");
    }
    // The base fixture is torn down while the server is still running. The pointer is null when a
    // test never called StartServer.
    void TearDown() override
    {
        ConnectionFixture::TearDown();
        if (server)
            server->Stop();
    }
    std::unique_ptr<TestServer> server;
};

// The parameter is the graphic flag: false runs the standard mode, true the graphic one.
class StandIn : public StandInBase, public ::testing::WithParamInterface<bool> {};

TEST_P(StandIn, LoginCommandsAndRecordsInEitherMode)
{
    StartServer(GetParam());
    c.SetConnectTarget("127.0.0.1", server->Port(), nullptr, 0, nullptr, nullptr);
    c.SetCredentials("acct", "\xC3\xDC\xC2\xEB", "", "");
    c.Connect();
    ASSERT_TRUE(RunUntilEvents(1));
    ASSERT_EQ(events[0], Event::Connected);
    EXPECT_EQ(c.SendLogin(), 1);
    EXPECT_EQ(c.SendCommandLine("look \xC4\xE3\xBA\xC3"), 1);
    c.AddToBatch("0 downloadskill 0 sword");
    c.AddToBatch("0 downloadskill 0 blade");
    c.FlushBatch();
    auto login = server->WaitForLine("^login ");
    ASSERT_TRUE(login.has_value());
    // With the last two credentials empty, the line ends in two spaces; they are part of the
    // expected text.
    EXPECT_EQ(login->text, "login " + GameConnection::LocalAddress() + " TG2.08 acct \xC3\xDC\xC2\xEB  ");
    // The command was given without a prefix and arrives with "0 " in front, while the batch lines
    // carried their own "0 " from the start.
    EXPECT_TRUE(server->WaitForLine("^0 look \xC4\xE3\xBA\xC3$").has_value());
    EXPECT_TRUE(server->WaitForLine("^0 downloadskill 0 sword").has_value());

    // The values hold bytes above 127, and the message must come out with the same bytes in either
    // mode.
    ASSERT_TRUE(server->SendRecord("&C=31&M=\xC4\xE3\xBA\xC3&n=\xBF\xCD\xC8\xCB&i=kr"));
    ASSERT_TRUE(RunUntilMessages(1));
    EXPECT_EQ(c.messages[0], "&C=31&M=\xC4\xE3\xBA\xC3&n=\xBF\xCD\xC8\xCB&i=kr");
    EXPECT_TRUE(server->Failures().empty());
}

INSTANTIATE_TEST_SUITE_P(Connection, StandIn, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Graphic" : "Standard"; });

// Names one of the proxy's replies by its stage and the shape in which that reply is sent.
struct ProxyCase {
    const char* name;
    Socks5Proxy::Shape shape;
    Socks5Proxy::Stage stage;
};

void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }

class StandInProxy : public StandInBase, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(StandInProxy, RelaysToTheServerWithPassword)
{
    const ProxyCase& k = GetParam();
    StartServer(false);
    Socks5Proxy::Options po;
    po.method = Socks5Proxy::Method::Password;
    po.user = "puser";
    po.password = "ppass";
    po.shape = k.shape;
    // The shape applies to the reply of this stage. The Split cases check that the client puts a
    // reply together from pieces at each of the three steps.
    po.shapeStage = k.stage;
    Socks5Proxy proxy(po);
    ASSERT_TRUE(proxy.Start());
    c.SetConnectTarget("127.0.0.1", server->Port(), "127.0.0.1", proxy.Port(), "puser", "ppass");
    c.Connect();
    ASSERT_TRUE(RunUntilEvents(1));
    ASSERT_EQ(events[0], Event::Connected) << c.LastConnectError();
    // The Connected event speaks only for the client's side, so the test also waits until the
    // server has the relayed connection before it sends a record.
    ASSERT_TRUE(server->WaitForConnections(1));
    ASSERT_TRUE(server->SendRecord("&C=19&M=via"));
    ASSERT_TRUE(RunUntilMessages(1));
    EXPECT_EQ(c.messages[0], "&C=19&M=via");
    // The proxy's own log shows what the client asked for: the target must be the server's address
    // and port, not the proxy's.
    auto sessions = proxy.Sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].user, "puser");
    EXPECT_EQ(sessions[0].password, "ppass");
    EXPECT_EQ(sessions[0].host, "127.0.0.1");
    EXPECT_EQ(sessions[0].port, server->Port());
    // The proxy is a local object and is gone before TearDown runs, so the client lets go of it
    // here first.
    c.Disconnect();
    proxy.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Connection, StandInProxy,
    ::testing::Values(ProxyCase{"Whole", Socks5Proxy::Shape::Whole, Socks5Proxy::Stage::Connect},
                      ProxyCase{"SplitMethodReply", Socks5Proxy::Shape::Split, Socks5Proxy::Stage::Method},
                      ProxyCase{"SplitAuthReply", Socks5Proxy::Shape::Split, Socks5Proxy::Stage::Auth},
                      ProxyCase{"SplitConnectReply", Socks5Proxy::Shape::Split, Socks5Proxy::Stage::Connect}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace kestrin
