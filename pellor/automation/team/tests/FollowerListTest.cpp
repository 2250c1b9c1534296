#include "pellor/automation/team/FollowerList.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/profile/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <poll.h>
#include <sys/stat.h>

namespace pellor {
using namespace ::platform;

namespace {

// A stand-in copy: answers with its account and keeps what it was asked.
struct Copy {
    std::string account;
    std::vector<std::string> got;
    // Runs inside the handling of each request but the account query.
    std::function<void()> onRequest;
    IpcEndpoint endpoint;

    Copy(const std::string& folder, std::string name) : account(std::move(name))
    {
        endpoint.Open(folder, [this](const IpcMessage& m) {
            if (m.type == IpcMessage::kQueryAccount)
                return IpcAnswer{1, account};
            if (onRequest)
                onRequest();
            got.push_back(std::to_string(m.type) + "|" + std::to_string(m.wparam) + "|" + std::to_string(m.lparam) +
                          "|" + m.text);
            return IpcAnswer{1, ""};
        }, nullptr);
    }
};

class Followers : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = root.File("copies");
        ::mkdir(folder.c_str(), 0700);
    }
    Copy& Add(const std::string& account)
    {
        copies.push_back(std::make_unique<Copy>(folder, account));
        return *copies.back();
    }
    TempFolder root;
    std::string folder;
    std::vector<std::unique_ptr<Copy>> copies;
    FollowerList list;
};

TEST_F(Followers, LeadKeepsTheCopiesThatAnswer)
{
    Add("leader");
    Copy& a = Add("abc");
    Add("xyz");
    struct Case {
        const char* argument;
        const char* printed;
        bool leading;
    };
    const std::vector<Case> cases = {
        {"abc,nobody", "领队模式：abc\n", true},
        {"leader", "领队模式：无可用目标\n", false},
        // Whole-text accounts: "abd" is nobody, however numbers would read it.
        {"abd", "领队模式：无可用目标\n", false},
        {"xyz,abc", "领队模式：xyz,abc\n", true},
        {"NONE", "领队模式：关\n", false},
        {"abc", "领队模式：abc\n", true},
        {"", "领队模式：关\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(list.Lead(c.argument, "leader", folder), c.printed);
        EXPECT_EQ(list.LeaderMode(), c.leading);
    }
    list.Lead("abc", "leader", folder);
    ASSERT_EQ(list.Followers().size(), 1u);
    EXPECT_EQ(list.Followers()[0].GetWindow(), a.endpoint.Path());
}

TEST_F(Followers, EachMessageCarriesItsFieldsWhole)
{
    Copy& a = Add("a");
    RemoteClient client;
    ASSERT_TRUE(client.AttachByAccount(folder, "a"));
    EXPECT_EQ(client.SendScriptCommand("!Text 你好;x", 1), 1);
    EXPECT_EQ(client.SendServerLine("say hi"), 1);
    client.SelectTarget(int64_t(0x123456789));
    client.SelectTarget(-1);
    client.ClickQuickButton(3);
    client.ClickQuickButton(12);
    client.RunMenuItem("重载脚本");
    EXPECT_EQ(a.got, (std::vector<std::string>{"2|1|0|!Text 你好;x", "3|0|0|say hi", "4|0|4886718345|", "4|1|-1|",
                                                "5|3|0|", "6|0|0|重载脚本"}));
    EXPECT_EQ(RemoteClient::SendToAccountWindow(folder, "a", "!Text 悄悄话", 1), 1);
    EXPECT_EQ(RemoteClient::SendToAccountWindow(folder, "b", "!Text 悄悄话", 1), 2);
}

TEST_F(Followers, AClosedFollowerIsSkipped)
{
    Copy& a = Add("a");
    Copy& b = Add("b");
    ASSERT_EQ(list.Lead("a,b", "me", folder), "领队模式：a,b\n");
    a.endpoint.Close();
    std::vector<std::string> live;
    list.ForEachLive([&](const RemoteClient& c) { live.push_back(c.Account()); });
    EXPECT_EQ(live, std::vector<std::string>{"b"});
    // A copy that now answers with another account is not the follower any more.
    b.account = "c";
    live.clear();
    list.ForEachLive([&](const RemoteClient& c) { live.push_back(c.Account()); });
    EXPECT_TRUE(live.empty());
}

// The leader serves other copies' requests while it waits for a follower; a
// "!lead" among them rebuilds the list under the walk, which goes on over
// the followers it began with.
TEST_F(Followers, ALeadDuringAWalkLeavesTheWalkWhole)
{
    Copy& a = Add("a");
    Copy& b = Add("b");
    for (const char* account : {"c", "d", "e", "f", "g"})
        Add(account);
    ASSERT_EQ(list.Lead("a,b", "me", folder), "领队模式：a,b\n");
    a.onRequest = [&] { EXPECT_EQ(list.Lead("c,d,e,f,g", "me", folder), "领队模式：c,d,e,f,g\n"); };
    std::vector<std::string> reached;
    list.ForEachLive([&](const RemoteClient& follower) {
        reached.push_back(follower.Account());
        follower.SendScriptCommand("/say 走", 0);
    });
    EXPECT_EQ(reached, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b.got, std::vector<std::string>{"2|0|0|/say 走"});
    // The new list stands for the next walk.
    reached.clear();
    a.onRequest = nullptr;
    list.ForEachLive([&](const RemoteClient& follower) { reached.push_back(follower.Account()); });
    EXPECT_EQ(reached, (std::vector<std::string>{"c", "d", "e", "f", "g"}));
}

// A worker's forward walks the list while the window's thread runs "!lead";
// the copies are served by this thread meanwhile, as the window's would be.
TEST_F(Followers, AWalkOnAnotherThreadMeetsALeadSafely)
{
    Add("a");
    Add("b");
    ASSERT_EQ(list.Lead("a", "me", folder), "领队模式：a\n");
    std::atomic<int> running{2};
    std::atomic<int> walked{0};
    std::thread leader([&] {
        for (int i = 0; i < 20; ++i)
            list.Lead(i % 2 ? "a" : "a,b", "me", folder);
        --running;
    });
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            list.ForEachLive([&](const RemoteClient& follower) { walked += follower.Account().empty() ? 0 : 1; });
        --running;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (running > 0 && std::chrono::steady_clock::now() < end)
        for (auto& copy : copies) {
            pollfd p{copy->endpoint.ReadyFd(), POLLIN, 0};
            if (::poll(&p, 1, 1) > 0)
                copy->endpoint.ServePending();
        }
    leader.join();
    worker.join();
    EXPECT_EQ(running, 0);
    // Every walk met at least follower a, whichever list it began with.
    EXPECT_GE(walked, 20);
    EXPECT_TRUE(list.LeaderMode());
    EXPECT_EQ(list.Followers().size(), 1u);
}

} // namespace

}  // namespace pellor
