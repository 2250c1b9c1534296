#include "kestrin/shell/ServerListDownload.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/state/ServerList.h"
#include "testserver/HttpStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using namespace testserver;

namespace kestrin {

namespace {

TEST(ServerListDownloadTest, OnlyAGoodAnswerReplacesTheList)
{
    ShellApp();
    struct Case {
        const char* fixture;
        bool replaced;
        std::size_t rows; // in the list afterwards
    };
    // The old list has one row, so two rows mean the new one is in place. Malformed rows don't
    // spoil a list, but a page of HTML is no list at all.
    const Case cases[] = {
        {"good", true, 2},   {"missing", false, 1}, {"oversized", false, 1},
        {"slow", false, 1},  {"malformed", true, 2}, {"html", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchFolder dir(std::string("dl_") + c.fixture);
        const std::string old = "old:6600:6500:Old\r\n";
        std::ofstream(dir.Join("clientlist.txt"), std::ios::binary) << old;
        HttpStandIn::Options o;
        ASSERT_TRUE(HttpStandIn::Fixture(c.fixture, o.response));
        HttpStandIn http(o);
        ASSERT_TRUE(http.Start());
        ServerListDownload::Limits limits;
        limits.timeoutMs = 800; // the slow answer comes after 3 s
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = ServerListDownload::Run("http://127.0.0.1:" + QString::number(http.Port()), dir.Path(),
                                                limits, &why);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(ok, c.replaced) << why;
        // Lies between the 800 ms limit and the slow answer at 3 s, so it fails if the limit isn't
        // kept.
        EXPECT_LT(took, std::chrono::milliseconds(2500));
        std::string now;
        ASSERT_TRUE(ServerList::ReadFile(dir.Join("clientlist.txt"), now));
        if (!c.replaced)
            EXPECT_EQ(now, old);
        EXPECT_EQ(ServerList::Parse(now).size(), c.rows);
        // The temporary file must be gone after success and failure alike.
        EXPECT_FALSE(std::ifstream(dir.Join("clientlist.tmp")).good());
        // Without this wait the request might not be recorded yet, and index 0 would be out of
        // range.
        ASSERT_TRUE(http.WaitForRequests(1));
        const HttpStandIn::Request r = http.Requests()[0];
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, "/clientlist.txt");
        EXPECT_EQ(r.Header("User-Agent"), "vornek-clientlist");
        EXPECT_EQ(r.Header("Pragma"), "no-cache");
    }
}

TEST(ServerListDownloadTest, NoServerKeepsTheOldList)
{
    ShellApp();
    ScratchFolder dir("dl_none");
    std::ofstream(dir.Join("clientlist.txt"), std::ios::binary) << "old:6600:6500:Old\r\n";
    // A port nobody listens on: take a free one and close it again.
    uint16_t port;
    {
        HttpStandIn probe;
        ASSERT_TRUE(probe.Start());
        port = probe.Port();
    }
    std::string why;
    EXPECT_FALSE(ServerListDownload::Run("http://127.0.0.1:" + QString::number(port), dir.Path(), {}, &why));
    EXPECT_FALSE(why.empty());
    // Only web addresses are accepted; a file address is refused and the old list stays.
    EXPECT_FALSE(ServerListDownload::Run("file:///etc", dir.Path(), {}, &why));
    std::string now;
    ServerList::ReadFile(dir.Join("clientlist.txt"), now);
    EXPECT_EQ(now, "old:6600:6500:Old\r\n");
}

} // namespace

}  // namespace kestrin
