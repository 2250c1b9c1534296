/*
 * Checks the command lines a session sends for typed text, menu verbs, shops, user pages and
 * friends, and how it picks the best kind for a skill. Lines start with the player's id, followed
 * by values remembered from earlier calls: the selection supplies the target and the last goods
 * record the trade code. Tests therefore set these up before the request that uses them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/session/game/tests/RecordingSession.h"

namespace kestrin {

using Lines = std::vector<std::string>;

namespace {

class RequestFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.EnterInn();
        // The id text wang is needed later, because removing a friend sends this word and not the
        // number 47.
        s.Introduce(47, 1, false, "&I=wang");
        s.Startup();
        s.Forget();
    }
    RecordingSession s;
};

}  // namespace

TEST_F(RequestFixture, VerbsAndChannelInput)
{
    s.SendVerbToSelection("look");
    s.SendVerbToSelection("");
    s.SendVerbToSelection(nullptr);
    s.SelectObject(47);
    s.SendVerbToSelection("look");
    s.SendChannelInput("hello");
    s.SelectObject(0);
    // Leading blanks are stripped. A slash turns the line into a command with the selection put
    // behind the verb, so /look becomes look 0 and /tell 12 hi becomes tell 0 12 hi. Blank input
    // sends nothing.
    s.SendChannelInput("   hello");
    s.SendChannelInput("/look");
    s.SendChannelInput("    ");
    s.SendChannelInput("");
    EXPECT_EQ(s.Sent(), (Lines{"100 look", "100 look 47", "100 new 47 hello", "100 new 0 hello", "100 look 0"}));

    // This value lives outside the session, and sending the tell sets it back to 0.
    PendingTellFrom = 12;
    s.Forget();
    s.SendChannelInput("/tell 12 hi");
    EXPECT_EQ(s.Sent(), (Lines{"100 tell 0 12 hi"}));
    EXPECT_EQ(PendingTellFrom, 0);

    s.Forget();
    int offered = 0;
    // The handler sees a line before it is sent and keeps it back by returning true. It gets the
    // text without leading blanks, or the prefix test would miss the first input.
    s.SetAutoPathHandler([&](const char* text) { return ++offered, std::string(text).starts_with("!go"); });
    s.SendChannelInput("  !go inn");
    s.SendChannelInput("hi");
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(s.Sent(), (Lines{"100 new 0 hi"}));
}

TEST(SessionRequests, NothingTypedGoesOutWithoutAPlayer)
{
    RecordingSession s;
    s.SendChannelInput("hello");
    EXPECT_EQ(s.ChangeFriend(5, true), 0);
    EXPECT_TRUE(s.Sent().empty());
    s.SendVerbToSelection("look");  // verbs go out with the id 0
    EXPECT_EQ(s.Sent(), (Lines{"0 look"}));
}

TEST_F(RequestFixture, ShopWhoAndFriends)
{
    s.SelectObject(47);
    s.RequestShopList(2);
    s.Feed("&C=26&P=4&B=0&g0=11");
    s.SendTrade(true, 11);
    s.SendTrade(false, 12);
    s.RequestWho(3);
    EXPECT_EQ(s.ChangeFriend(47, true), 1);
    EXPECT_EQ(s.ChangeFriend(47, false), 1);
    // The player's own id and an unknown id are refused with 0, and no line goes out for either.
    EXPECT_EQ(s.ChangeFriend(100, true), 0);
    EXPECT_EQ(s.ChangeFriend(404, true), 0);
    EXPECT_EQ(s.WhoPage().page, 3);
    EXPECT_EQ(s.Sent(), (Lines{"100 list 47 2", "100 buy 47 11 4", "100 sell 47 12 4", "100 who 0 3 0",
                               "100 addfriend 47", "100 remfriend 0 wang"}));
}

TEST_F(RequestFixture, BestSkillKindTakesTheHighestMappedKind)
{
    s.Feed("&C=16&S=taiji&N=Taiji&E=force parry dodge");
    Character* player = s.Player();
    player->SetSkillMap("force", "taiji");
    player->SetSkillLevel("force", 50);
    player->SetSkillMap("parry", "taiji");
    player->SetSkillLevel("parry", 80);
    // Dodge has the highest level, 99, but is mapped to another skill, so it must not win.
    player->SetSkillMap("dodge", "other");
    player->SetSkillLevel("dodge", 99);
    EXPECT_EQ(s.BestSkillKind(player, "taiji"), "parry");
    player->SetSkillLevel("force", 80);  // a tie keeps the first kind
    EXPECT_EQ(s.BestSkillKind(player, "taiji"), "force");
    EXPECT_EQ(s.BestSkillKind(player, "unknown"), "unknown");
    // With the mapped kinds at level 0 there is no best one, and the skill's own name comes back,
    // as it does for an unknown skill.
    player->SetSkillLevel("force", 0);
    player->SetSkillLevel("parry", 0);
    EXPECT_EQ(s.BestSkillKind(player, "taiji"), "taiji");
}

}  // namespace kestrin
