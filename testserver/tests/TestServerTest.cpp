/*
 * Runs TestServer on the loopback interface and talks to it through LoopbackClient, so that
 * scrambling, scenario playback, logging and shutdown are tested over a real socket. Both ends
 * share one key: Standard() gives it to the server, KestrinLine scrambles what a client sends and
 * ReadRecord undoes the scrambling of what comes back. The fixture starts a server before each
 * test body, and tests load their scenario before they connect. The server works while the test
 * goes on, so a test has to wait for a line, a connection or a record before it looks at what the
 * server has recorded.
 */
#include "testserver/tests/ClientSide.h"
#include "testserver/tests/LoopbackClient.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include <unistd.h>

namespace testserver {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const ProtocolKey kKey = ProtocolKey::Default();

// Options with the shared key set and the rest left at their defaults; tests that need more change
// the returned copy before they build a server.
TestServer::Options Standard()
{
    TestServer::Options o;
    o.key = kKey;
    return o;
}

std::string KestrinLine(const std::string& text)
{
    // TAB and newline are added after scrambling: they end the line on the wire and have to stay
    // readable without the key.
    return ClientSide::Scramble(text, kKey.Standard(), false) + "\t\n";
}

// Reads one record and descrambles it as a client would.
std::string ReadRecord(LoopbackClient& c, bool graphic = false)
{
    std::string r = c.ReadRecord();
    // Nothing received gives a text that no expected record equals, so the comparison fails with a
    // readable message; it also keeps pop_back away from an empty string.
    if (r.empty())
        return "<nothing>";
    // The last byte is the unscrambled terminator and must go before descrambling.
    r.pop_back();
    return ClientSide::Scramble(r, graphic ? kKey.GraphicKey() : kKey.Standard(), graphic);
}

class TestServerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(server.Start(&error)) << error; }

    // A failing ASSERT_TRUE here leaves Play alone; the calling test still runs on, with the
    // failure recorded.
    void Play(const std::string& gbkScenario) { ASSERT_TRUE(server.LoadScenarioGbk(gbkScenario, &error)) << error; }

    TestServer server{Standard()};
    std::string error;
};

TEST_F(TestServerTest, LogsDescrambledLinesWithTheirConnection)
{
    LoopbackClient c(server.Port());
    ASSERT_TRUE(c.Connected());
    // This line ends in a bare newline while the next one ends in TAB and newline, so both endings
    // are exercised in one stream.
    ASSERT_TRUE(c.Write(ClientSide::Scramble("login none TG2.08 acc pw  ", kKey.Standard(), false) + "\n"));
    ASSERT_TRUE(c.Write(KestrinLine("812 说 你好")));

    auto login = server.WaitForLine("^login none TG2\\.08 acc pw", 2000ms);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->connection, 1);
    auto say = server.WaitForLine("^812 说 你好$", 2000ms);
    ASSERT_TRUE(say);

    auto lines = server.Received();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "812 说 你好");
    // Less-or-equal, because two lines that arrive together may carry the same time.
    EXPECT_LE(lines[0].time, lines[1].time);
    // FindLine gives an index into Received(): the 812 line is the second, so 1. Searching for the
    // login from index 1 on passes over it and gives -1.
    EXPECT_EQ(server.FindLine("^812 "), 1);
    EXPECT_EQ(server.FindLine("^login", 1), -1);

    // The log shows the line as UTF-8 behind a time stamp.
    std::regex entry(R"(^\d\d:\d\d:\d\d\.\d\d\d #1 < 812 \xE8\xAF\xB4 \xE4\xBD\xA0\xE5\xA5\xBD$)");
    auto log = server.LogText();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) { return std::regex_match(l, entry); }));
}

// Masking goes by the position of a word in a login line, not by its value: pw1 is hidden in the
// first line but stays visible in "812 say pw1". Received() keeps the unmasked text, so patterns
// and tests can still match on it.
TEST_F(TestServerTest, LogHidesLoginPasswords)
{
    LoopbackClient c(server.Port());
    ASSERT_TRUE(c.Write(ClientSide::Scramble("login none TG2.08 acc pw1 card pw2", kKey.Standard(), false) + "\n"));
    ASSERT_TRUE(c.Write(ClientSide::TextClientLine("login 10.0.0.1 WG2.06 guest pw3  \n", kKey.Standard())));
    ASSERT_TRUE(c.Write(KestrinLine("812 say pw1")));
    ASSERT_TRUE(server.WaitForLine("say", 2000ms));
    EXPECT_EQ(server.Received()[0].text, "login none TG2.08 acc pw1 card pw2");
    std::vector<std::string> shown;
    // Keeps the entries for received lines and cuts off time stamp and connection number; the 3 is
    // the length of " < ".
    for (const auto& l : server.LogText())
        if (l.find(" < ") != std::string::npos)
            shown.push_back(l.substr(l.find(" < ") + 3));
    EXPECT_EQ(shown, (std::vector<std::string>{"login none TG2.08 acc *** card ***", "login 10.0.0.1 WG2.06 guest ***  ",
                                               "812 say pw1"}));
}

TEST_F(TestServerTest, WaitsEndAtTheirLimit)
{
    auto start = Clock::now();
    EXPECT_FALSE(server.WaitForLine("anything", 100ms));
    EXPECT_FALSE(server.WaitForConnections(1, 50ms));
    // The two waits run one after the other, so 100 ms + 50 ms must have passed; a smaller sum
    // means that one of them gave up early.
    EXPECT_GE(Clock::now() - start, 150ms);

    LoopbackClient c(server.Port());
    ASSERT_TRUE(c.Write(KestrinLine("1 look")));
    // This match has index 0, which is why the search from index 1 below has to run into its
    // limit.
    ASSERT_TRUE(server.WaitForLine("look", 2000ms));
    // Searching past the match finds nothing more.
    EXPECT_FALSE(server.WaitForLine("look", 50ms, 1));
    // A malformed pattern reaches the caller as an exception instead of looking like a line that
    // did not come.
    EXPECT_THROW(server.WaitForLine("(", 10ms), std::regex_error);
}

TEST_F(TestServerTest, ScenarioAnswersWhatTheClientSends)
{
    // An expect holds the scenario until a matching line arrives, so each send answers the line
    // before it and the two records cannot come out together.
    Play("expect ^login\n"
         "send &C=18&M=测试服&U=812\n"
         "expect ^812 look$\n"
         "send &C=19&M=四周很安静。\n");
    LoopbackClient c(server.Port());
    ASSERT_TRUE(c.Write(ClientSide::TextClientLine("login 127.0.0.1 WG2.06 guest pw  \n", kKey.Standard())));
    EXPECT_EQ(ReadRecord(c), "&C=18&M=测试服&U=812");
    // An earlier, non-matching line is passed over.
    ASSERT_TRUE(c.Write(KestrinLine("812 loc 0 12 12") + KestrinLine("812 look")));
    EXPECT_EQ(ReadRecord(c), "&C=19&M=四周很安静。");
    EXPECT_TRUE(server.WaitForScenarios(2000ms));
    EXPECT_TRUE(server.Failures().empty());
}

TEST_F(TestServerTest, ExpectThatTimesOutIsAFailureAndCloses)
{
    Play("timeout 100\nexpect ^never\nsend &C=19&M=late\n");
    LoopbackClient c(server.Port());
    std::string got;
    EXPECT_TRUE(c.ReadToEnd(got, 2000));
    EXPECT_EQ(got, "");
    ASSERT_TRUE(server.WaitForScenarios(2000ms));
    auto failures = server.Failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "#1 line 2: no line matching '^never' within 100 ms");
}

TEST_F(TestServerTest, RawStepsArriveByteForByte)
{
    // The doubled backslash leaves \t as two characters in the scenario, and the plain step turns
    // them into one TAB. Numbers in hex and fill are hexadecimal bytes: 26 00 09 is '&', NUL, TAB,
    // and "fill 5 41" is five times 'A'.
    Play("plain &C=19&M=x\\t\n"
         "hex 26 00 09\n"
         "fill 5 41\n"
         "scrambled &C=19\n"
         "split 3 &C=19&M=分开\n"
         "close\n");
    LoopbackClient c(server.Port());
    std::string got;
    ASSERT_TRUE(c.ReadToEnd(got, 2000));
    // The length 3 is needed because the literal holds a NUL, where the string constructor would
    // otherwise stop. The scrambled step adds no TAB, while the split step ends its record with
    // one.
    std::string expected = std::string("&C=19&M=x\t") + std::string("&\0\t", 3) + "AAAAA" +
                           ClientSide::Scramble("&C=19", kKey.Standard(), false) +
                           ClientSide::Scramble("&C=19&M=分开", kKey.Standard(), false) + "\t";
    EXPECT_EQ(got, expected);
}

TEST_F(TestServerTest, EveryConnectionPlaysFromTheStart)
{
    Play("send &C=19&M=hello\nexpect bye\nsend &C=19&M=done\n");
    // Each connection has its own place in the scenario, so both clients get the greeting, and a
    // line from one moves only that one forward.
    LoopbackClient a(server.Port());
    LoopbackClient b(server.Port());
    EXPECT_EQ(ReadRecord(a), "&C=19&M=hello");
    EXPECT_EQ(ReadRecord(b), "&C=19&M=hello");
    ASSERT_TRUE(server.WaitForConnections(2, 2000ms));
    // b's line does not satisfy a's expect.
    ASSERT_TRUE(b.Write(KestrinLine("2 bye")));
    EXPECT_EQ(ReadRecord(b), "&C=19&M=done");
    // Silence for 100 ms shows that a still waits at its expect after b has moved on.
    EXPECT_TRUE(a.QuietFor(100));
    ASSERT_TRUE(a.Write(KestrinLine("1 bye")));
    EXPECT_EQ(ReadRecord(a), "&C=19&M=done");
    auto lines = server.Received();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].connection, lines[1].connection);
}

TEST_F(TestServerTest, DirectSendsAndClosing)
{
    // With no client connected there is nobody to send to, and the call reports that with false.
    EXPECT_FALSE(server.SendRecord("&C=19&M=nobody"));
    LoopbackClient c(server.Port());
    // A client's connect can succeed before the server has accepted it, so a direct send without
    // this wait might find no connection.
    ASSERT_TRUE(server.WaitForConnections(1, 2000ms));
    EXPECT_TRUE(server.SendRecord("&C=30&M=公告"));
    EXPECT_EQ(ReadRecord(c), "&C=30&M=公告");
    EXPECT_TRUE(server.SendRaw("no tab"));
    // Raw text comes without a terminator, so it has to be read by its length of 6 bytes.
    EXPECT_EQ(c.Read(6), "no tab");
    EXPECT_EQ(server.OpenConnectionCount(), 1);
    server.CloseConnections();
    std::string rest;
    EXPECT_TRUE(c.ReadToEnd(rest, 2000));
    // The client may see the end of the stream before the server has taken the connection off its
    // count, hence the polling with a 2 s limit.
    auto until = Clock::now() + 2s;
    while (server.OpenConnectionCount() != 0 && Clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(server.OpenConnectionCount(), 0);
    // ConnectionCount still includes the closed connection, unlike OpenConnectionCount.
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(TestServerTest, BadScenarioKeepsThePreviousOne)
{
    Play("send &C=19&M=first\n");
    EXPECT_FALSE(server.LoadScenarioGbk("send &C=19\nbogus\n", &error));
    EXPECT_EQ(error, "line 2: unknown command 'bogus'");
    EXPECT_FALSE(server.LoadScenarioFile("/nonexistent/scenario.txt", &error));
    LoopbackClient c(server.Port());
    EXPECT_EQ(ReadRecord(c), "&C=19&M=first");
}

TEST_F(TestServerTest, StoppingEndsEveryWaitAtOnce)
{
    Play("expect ^never\n");  // waits up to 5000 ms
    LoopbackClient c(server.Port());
    ASSERT_TRUE(server.WaitForConnections(1, 2000ms));
    // Starts out filled, so an empty value at the end proves that WaitForLine returned nothing.
    std::optional<TestServer::ReceivedLine> waited = TestServer::ReceivedLine{};
    std::thread waiter([&] { waited = server.WaitForLine("^never", 5000ms); });
    // Gives the thread time to get into its wait, so that Stop() has a wait to end.
    std::this_thread::sleep_for(20ms);
    auto start = Clock::now();
    server.Stop();
    // The join has to come before waited is read, as the thread writes it; it is also part of the
    // measured time, which stays far below the 5000 ms of the wait.
    waiter.join();
    EXPECT_LT(Clock::now() - start, 1000ms);
    EXPECT_FALSE(waited);
    // The scenario did not get to its end: that is a failure too.
    EXPECT_EQ(server.Failures(), std::vector<std::string>{"#1 line 1: the server stopped before the scenario's end"});
    std::string rest;
    EXPECT_TRUE(c.ReadToEnd(rest, 2000));
    // A second Stop() does no harm, but a stopped server refuses to start again.
    server.Stop();
    EXPECT_FALSE(server.Start(&error));
}

// However a scenario ends, Failures() and the log's last line say whether it
// did all it says.
TEST(TestServerEnds, FailuresAndTheLastLogLineTellHowTheScenariosWent)
{
    struct Case {
        const char* name;
        std::string scenario;
        // False leaves the records unread in the socket, so that the server's sends back up.
        bool clientReads;
        bool runsOut; // the scenario ends by itself before the server stops
        const char* failure; // what the one failure says; null: none
    };
    std::string flood;
    for (int i = 0; i < 8; ++i)
        flood += "fill 1048576 41\n";
    const Case cases[] = {
        {"runsToItsEnd", "send &C=19&M=hi\nsend &C=19&M=bye\n", true, true, nullptr},
        // 8 MB to a client that reads nothing: no buffer holds it all.
        {"clientStopsReading", flood + "send &C=19&M=end\n", false, true, ": send failed: the peer took nothing for "},
        {"cutShortByStop", "send &C=19&M=hi\npause 10000\nsend &C=19&M=late\n", true, false,
         "#1 line 2: the server stopped before the scenario's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer::Options o = Standard();
        // A short stall limit lets the flood case fail well within the 5000 ms that
        // WaitForScenarios gets below.
        o.sendStallMs = 300;
        TestServer server(o);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(server.LoadScenarioGbk(c.scenario));
        LoopbackClient client(server.Port());
        ASSERT_TRUE(server.WaitForConnections(1, 2000ms));
        if (c.clientReads) {
            EXPECT_EQ(ReadRecord(client), "&C=19&M=hi");
        }
        const auto start = Clock::now();
        // The 10 s pause outlasts the 100 ms wait, which must then return false; the other two
        // cases end by themselves and return true.
        EXPECT_EQ(server.WaitForScenarios(c.runsOut ? 5000ms : 100ms), c.runsOut);
        EXPECT_LT(Clock::now() - start, 5000ms);
        // Must come before the failures and the log are read: stopping records the cut-short
        // scenario and writes the closing log line.
        server.Stop();
        const std::vector<std::string> failures = server.Failures();
        const std::string last = server.LogText().back();
        if (!c.failure) {
            EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
            EXPECT_NE(last.find(" stopped; no scenario failed"), std::string::npos) << last;
            continue;
        }
        ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(failures);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(failures[0].rfind("#1 line ", 0), 0u) << failures[0];
        EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
        EXPECT_NE(last.find(" stopped; 1 scenario failure(s), the first: " + failures[0]), std::string::npos) << last;
    }
}

TEST(TestServerOptions, GraphicLineAndLogFile)
{
    // One file per process: several builds may run this test at once.
    std::string path = ::testing::TempDir() + "testserver_log_" + std::to_string(::getpid()) + ".txt";
    // Clears a file left behind by an earlier process with the same number.
    std::remove(path.c_str());
    TestServer::Options o = Standard();
    o.graphic = true;
    o.logFile = path;
    std::string error;
    {
        // The server lives in its own block so that it is destroyed before the log file is read.
        TestServer server(o);
        ASSERT_TRUE(server.Start(&error)) << error;
        ASSERT_TRUE(server.LoadScenarioGbk("send &C=19&M=图文\nexpect ^9 look$\n", &error));
        LoopbackClient c(server.Port());
        EXPECT_EQ(ReadRecord(c, true), "&C=19&M=图文");
        ASSERT_TRUE(c.Write(ClientSide::Scramble("9 look", kKey.GraphicKey(), true) + "\t\n"));
        // Without this wait the block could end before the line was received, and its log entry
        // would be missing.
        EXPECT_TRUE(server.WaitForLine("^9 look$", 2000ms));
    }
    std::string text;
    {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path.c_str());
    EXPECT_NE(text.find("graphic line, listening on 127.0.0.1:"), std::string::npos);
    EXPECT_NE(text.find("#1 < 9 look\n"), std::string::npos);

    // The directory does not exist, so the log cannot be opened and Start has to fail.
    o.logFile = "/nonexistent/dir/log.txt";
    TestServer bad(o);
    EXPECT_FALSE(bad.Start(&error));
}

TEST(TestServerOptions, DestroyedWhileAClientTalks)
{
    auto start = Clock::now();
    // Declared outside the block so that the client outlives the server, whose destructor then has
    // to end a connection that is still open.
    std::unique_ptr<LoopbackClient> client;
    {
        TestServer server(Standard());
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(server.LoadScenarioGbk("world a\nroom a\n send &C=10&R=1\n"));
        client = std::make_unique<LoopbackClient>(server.Port());
        ASSERT_TRUE(client->Write(KestrinLine("1 look")));
        ASSERT_TRUE(server.WaitForLine("look", 2000ms));
    }
    EXPECT_LT(Clock::now() - start, 2000ms);
}

} // namespace

}  // namespace testserver
