/*
 * Feeds server records as text into a RecordingSession and checks the resulting objects together
 * with the log of hook calls. A record is a run of &key=value pairs in which C picks the handler.
 * Tests on WorldFixture start with a player already in room 1 and a clock they can move; the plain
 * tests start from a session without a login. Forget() between steps empties the call log, so each
 * comparison covers only the records fed after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Item.h"
#include "kestrin/state/ProgramFlags.h"
#include "platform/fs/ProgramFolder.h"
#include "kestrin/session/game/tests/RecordingSession.h"
#include "kestrin/session/model/WorldObject.h"

namespace kestrin {
using namespace ::platform;

using Calls = std::vector<std::string>;

namespace {

// A room 1 with the player 100 standing in it.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is shared by all WorldObjects and captures this fixture, so TearDown has to
        // take it out again before the fixture is destroyed.
        WorldObject::SetClock([this] { return now; });
        player = s.EnterInn();
        // A fatal failure in SetUp skips the test body, so the tests use player without a null
        // check.
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override { WorldObject::SetClock(nullptr); }

    // Milliseconds; a test moves time by adding to it.
    int64_t now = 1000;
    RecordingSession s;
    Character* player = nullptr;
};

}  // namespace

TEST(SessionDispatch, IgnoresEmptyUnknownAndMalformedRecords)
{
    RecordingSession s;
    s.Feed("&C=10&R=5&N=old");
    s.Forget();
    // Each non-empty record carries R=9, so one wrongly taken as room info would turn object 5
    // into 9. The list covers unhandled numbers, the lowest 32-bit integer, a missing leading &
    // and a missing C.
    for (const char* record : {"", "&C=20&R=9", "&C=39&R=9", "&C=9&R=9", "&C=-2147483648&R=9", "C=10&R=9",
                               "&R=9&N=x"}) {
        SCOPED_TRACE(record);
        s.Feed(record);
        EXPECT_TRUE(s.calls.empty());
        EXPECT_EQ(s.CurrentRoom().GetInt("object"), 5);
        EXPECT_EQ(s.CurrentRoom().GetString("name"), "old");
    }
    EXPECT_EQ(s.Feed(""), 0);
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(s.CurrentRoom().GetInt("object"), 5);
    EXPECT_EQ(s.CurrentRoom().GetString("name"), "old");

    // Pairs before a fault are still dispatched.
    s.Feed("&C=10&R=6&N=new&" + std::string(80, 'k') + "=1");
    // The fault is the 80-byte key; R and N stand ahead of it and so reach the room.
    EXPECT_EQ(s.CurrentRoom().GetInt("object"), 6);
    EXPECT_EQ(s.CurrentRoom().GetString("name"), "new");
}

TEST(SessionStartup, ChannelVerbsFromMenuFile)
{
    // A missing file and one with only white space both give the three default verbs. Otherwise
    // the words of the file replace the defaults in file order, and a word longer than 39 bytes is
    // cut to 39.
    struct Case {
        const char* content;  // null: no file
        std::vector<std::string> verbs;
    };
    const Case cases[] = {
        {nullptr, {"new", "chat", "tell"}},
        {" \r\n\t", {"new", "chat", "tell"}},
        {"tell party\r\nchat\r\n", {"tell", "party", "chat"}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", {std::string(39, 'a')}},
    };
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("session-menu-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? testing::PrintToString(std::string(c.content)) : std::string("no file"));
        // Starting from an empty folder keeps a menu.txt of the previous case from leaking into
        // the next.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.content)
            std::ofstream(folder / "menu.txt", std::ios::binary) << c.content;
        ProgramFolder::Override(folder.string());
        RecordingSession s;
        // A non-zero index beforehand, so that the check for 0 shows that Startup resets it.
        s.SetChannelIndex(2);
        s.Startup();
        EXPECT_EQ(std::vector<std::string>(s.ChannelVerbs().begin(), s.ChannelVerbs().end()), c.verbs);
        EXPECT_EQ(s.ChannelIndex(), 0);
        EXPECT_EQ(s.CurrentChannelVerb(), c.verbs.front());
    }
    std::filesystem::remove_all(folder);
    ProgramFolder::Override("");
}

TEST(SessionRoomInfo, BeforeLoginSetsTheRoomWithoutHooks)
{
    RecordingSession s;
    s.Feed("&C=10&R=7&N=Hall&I=hall&F=1&D=north");
    // There is no player to move before the login, so the record fills in the room without a hook.
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(s.CurrentRoom().GetInt("object"), 7);
    EXPECT_EQ(s.CurrentRoom().GetString("id"), "hall");
    EXPECT_EQ(s.CurrentRoom().GetInt("is_fightroom"), 1);
}

TEST_F(WorldFixture, RoomInfoMovesThePlayerAndSweepsExpiredObjects)
{
    WorldObject* npc = s.Introduce(5, 1, false);
    s.Introduce(6, 1, false, "&u=1");
    // This flag is what spares object 6 from the sweep below.
    s.FindObject(6)->SetInt("is_user", 1);
    ASSERT_NE(npc, nullptr);
    // Values the room change has to reset: a negative hp comes back as 1 and the team as -1.
    player->SetInt("hp", -5);
    player->SetInt("team", 3);
    s.CurrentRoom().AddExit("e", "east", "e");
    s.Forget();

    s.Feed("&C=10&R=2&N=Road&I=road&F=0&D=from inn");
    EXPECT_EQ(s.calls, (Calls{"EnterScene(Road,road,from inn,0)", "EnteredRoom(#100,1,0)"}));
    EXPECT_EQ(player->GetInt("hp"), 1);
    EXPECT_EQ(player->GetInt("team"), -1);
    EXPECT_EQ(player->Owner(), &s.CurrentRoom());
    EXPECT_TRUE(s.CurrentRoom().Exits().empty());
    // Only the player is carried over; the two others stay behind without an owner.
    ASSERT_EQ(s.CurrentRoom().Contents().size(), 1u);
    EXPECT_EQ(npc->Owner(), nullptr);
    EXPECT_NE(s.FindObject(5), nullptr);  // detached just now, not yet expired

    // One millisecond past the delay, so the next room record sweeps object 5.
    now += WorldObject::kExpiryDelayMs + 1;
    s.Feed("&C=10&R=3&N=Gate&I=gate");
    EXPECT_EQ(s.FindObject(5), nullptr);
    EXPECT_NE(s.FindObject(6), nullptr);  // users are never swept
    EXPECT_NE(s.FindObject(100), nullptr);
}

TEST_F(WorldFixture, ObjectInfoHoldsHooksBackUntilDetails)
{
    // T is the new object, E its container, and i=0 makes it a person. Until the details arrive
    // the object carries wait_download, which holds back its EnteredRoom hook but not its Status
    // hook.
    s.Feed("&C=11&E=1&T=5&i=0&u=0&tea=2&sta=3");
    WorldObject* npc = s.FindObject(5);
    ASSERT_NE(npc, nullptr);
    EXPECT_TRUE(npc->IsKind(4));
    EXPECT_EQ(npc->Owner(), &s.CurrentRoom());
    EXPECT_EQ(npc->GetInt("wait_download"), 1);
    EXPECT_EQ(npc->GetInt("team"), 2);  // status keys ride along
    EXPECT_EQ(npc->GetInt("status"), 3);
    EXPECT_EQ(s.calls, (Calls{"Status(#5,0,0)"}));
    s.Forget();

    s.Feed("&C=23&T=5&tea=4");  // still waiting: no room hook for the team change
    EXPECT_EQ(s.calls, (Calls{"Status(#5,0,0)"}));
    s.Forget();

    // bx and dr land under the path "map/", while W is written to the room and not to the object.
    s.Feed("&C=17&O=5&N=Guard&I=guard&bx=3&dr=2&W=4");
    EXPECT_EQ(s.calls, (Calls{"EnteredRoom(#5,1,0)"}));
    EXPECT_TRUE(npc->props.IsMissing("wait_download"));
    EXPECT_EQ(npc->GetInt("map/bx"), 3);
    EXPECT_EQ(npc->GetInt("map/dir"), 2);
    EXPECT_EQ(s.CurrentRoom().GetInt("encumb"), 4);
    s.Forget();

    // wait_download is gone by now, so a second description counts as a change and not as an
    // arrival.
    s.Feed("&C=17&O=5&N=Guard2");
    EXPECT_EQ(s.calls, (Calls{"RoomObjectChanged(#5,1,0)"}));
    EXPECT_EQ(npc->GetString("name"), "Guard2");
}

TEST_F(WorldFixture, ObjectDetailsAnnounceByContainer)
{
    WorldObject* box = s.Introduce(7, 1, true, "&x=1");
    s.Forget();
    // One item each for the player, a box and an unknown container; all three stay silent until
    // described.
    s.Feed("&C=11&E=100&T=8&i=1");
    s.Feed("&C=11&E=7&T=9&i=1");
    s.Feed("&C=11&E=555&T=10&i=1");  // no such container
    EXPECT_TRUE(s.calls.empty());
    // The first description announces an item by where it lies. A repeated one is reported for the
    // carried item 8 but not for 9 in the box; 10 has no owner and 99 does not exist, so neither
    // makes a call.
    s.Feed("&C=17&O=8&N=sword&a=1&l=no&L=long text&va=30");
    s.Feed("&C=17&O=9&N=pearl");
    s.Feed("&C=17&O=10&N=lost");
    s.Feed("&C=17&O=8&N=sword2&a=1&l=no&L=long text&va=30");
    s.Feed("&C=17&O=9&N=pearl2");
    s.Feed("&C=17&O=99&N=nobody");
    EXPECT_EQ(s.calls, (Calls{"ItemAddedToPlayer(#8,#100)", "AddedToContainer(#9,#7)", "CarriedItemChanged(#8,#100)"}));
    WorldObject* sword = s.FindObject(8);
    // Keys are case-sensitive: l is the lock state, L the long text.
    EXPECT_EQ(sword->GetString("is_locked"), "no");
    EXPECT_EQ(sword->GetString("long"), "long text");
    EXPECT_EQ(sword->GetInt("value"), 30);
    EXPECT_EQ(s.FindObject(10)->Owner(), nullptr);

    // A box described again gives up its contents first.
    ASSERT_EQ(box->Contents().size(), 1u);
    s.Feed("&C=17&O=7&N=box&x=1");
    EXPECT_TRUE(box->Contents().empty());
    EXPECT_EQ(s.FindObject(9)->Owner(), nullptr);

    // In a details record F marks the described object itself, here item 8.
    s.Feed("&C=17&O=8&F=1&TA=red&TB=blue");
    EXPECT_EQ(sword->GetString("team_a"), "red");
    EXPECT_EQ(sword->GetString("team_b"), "blue");
    EXPECT_EQ(sword->GetInt("is_fightroom"), 1);
}

TEST_F(WorldFixture, ObjectRemovedNeedsItsOwnContainer)
{
    s.Introduce(5, 1, false);
    s.Introduce(8, 100, true);
    WorldObject* box = s.Introduce(7, 1, true);
    s.Introduce(9, 7, true);
    s.Forget();

    // Object 5 lies in room 1, so a removal that names container 2 is ignored.
    s.Feed("&C=12&T=5&E=2");   // wrong container
    s.Feed("&C=12&T=77&E=1");  // unknown object
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(s.FindObject(5)->Owner(), &s.CurrentRoom());

    s.Feed("&C=12&T=5&E=1");
    s.Feed("&C=12&T=8&E=100");
    s.Feed("&C=12&T=9&E=7");
    s.Feed("&C=12&T=9&E=7");  // already out
    EXPECT_EQ(s.calls, (Calls{"LeftRoom(#5,1,0)", "ItemLeftPlayer(#8)", "LeftContainer(#9,#7)"}));
    EXPECT_EQ(s.FindObject(5)->Owner(), nullptr);
    // Removal only detaches the object; it can still be found by its id.
    EXPECT_NE(s.FindObject(5), nullptr);
    EXPECT_TRUE(box->Contents().empty());
}

TEST(SessionLogin, AcceptanceAndRefusal)
{
    // running is in seconds and units of zero are left out: 90061 = 86400 + 3600 + 60 + 1 prints
    // one of each unit, 3600 prints the hour alone, and 0 prints no duration.
    struct Case {
        int32_t running;
        const char* expected;
    };
    const Case cases[] = {
        {90061, "【系统】S已经运行了1天1小时1分钟1秒。当前版本v2。"},
        {3600, "【系统】S已经运行了1小时。当前版本v2。"},
        {61, "【系统】S已经运行了1分钟1秒。当前版本v2。"},
        {0, "【系统】S已经运行了。当前版本v2。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "running " << c.running);
        RecordingSession s;
        // These records come before the login; the accepted login then has to announce the room
        // and its contents.
        s.Feed("&C=10&R=1&N=Inn&I=inn");
        s.Feed("&C=11&E=1&T=5&i=0");
        s.Feed("&C=21&e=bow");
        s.Forget();
        s.Feed("&C=18&M=S&V=v2&S=1&l=125&U=100&G=3&R=" + std::to_string(c.running));
        // l=125 is printed as 12.5, so the balance arrives in tenths.
        EXPECT_EQ(s.printed, (std::vector<std::string>{c.expected, "【系统】您的计费卡余额12.5。"}));
        ASSERT_NE(s.Player(), nullptr);
        EXPECT_EQ(s.Player()->GetInt("object"), 100);
        EXPECT_EQ(s.Player()->GetInt("grant"), 3);
        EXPECT_EQ(s.attributeSet, 1);
        // An ordinary login drops emotes received earlier; the manual reconnect below keeps them.
        EXPECT_TRUE(s.EmoteList().empty());
        EXPECT_EQ(s.FriendIds(), (std::vector<int32_t>{100}));
        // The player is announced before the others in the room. Object 5 is announced too,
        // although its details have not arrived.
        EXPECT_EQ(s.calls, (Calls{"LoginAccepted(#100,3)", "EnterScene(Inn,inn,,0)", "EnteredRoom(#100,1,0)",
                                  "EnteredRoom(#5,1,0)"}));
    }

    RecordingSession refused;
    refused.Feed("&C=18&F=1&M=bad password&U=100");
    EXPECT_EQ(refused.calls, (Calls{"LoginRefused(bad password)"}));
    EXPECT_EQ(refused.Player(), nullptr);
    EXPECT_EQ(refused.FindObject(100), nullptr);
}

TEST(SessionLogin, ManualReconnectKeepsEmotesAndPrintsNothing)
{
    RecordingSession s;
    s.Feed("&C=21&e=bow");
    // A global that the next accepted login uses up, as the check for 0 shows.
    ManualReconnect = 1;
    s.Feed("&C=18&U=100&M=S");
    EXPECT_EQ(ManualReconnect, 0);
    EXPECT_TRUE(s.printed.empty());
    EXPECT_EQ(s.EmoteList().size(), 1u);
}

TEST(SessionLogin, PlayerIdOfAnItemIsRefused)
{
    RecordingSession s;
    // i=1 makes object 100 an item, so the login cannot take it as the player. It then ends
    // without a hook, LoginRefused included.
    s.Feed("&C=11&E=0&T=100&i=1");
    s.Forget();
    s.Feed("&C=18&U=100&M=S");
    EXPECT_EQ(s.Player(), nullptr);
    EXPECT_TRUE(s.calls.empty());
    EXPECT_TRUE(s.printed.empty());
}

TEST_F(WorldFixture, StatusOutsideAFight)
{
    s.Introduce(5, 1, false);
    struct Case {
        const char* keys;
        int32_t kind;
    };
    // Most rows set two states at once to pin down which one wins: either dis text beats exe, exe
    // beats med, med beats wor, and wor beats fol. An unknown dis text gives 0.
    const Case cases[] = {
        {"&dis=昏迷不醒&exe=1", 1}, {"&dis=睡梦中&exe=1", 2}, {"&exe=1&med=1", 3}, {"&med=1&wor=1", 4},
        {"&wor=1&fol=1", 5},        {"&fol=1", 6},               {"&dis=other", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        s.Forget();
        s.Feed(std::string("&C=23&T=5&tea=-1") + c.keys);
        EXPECT_EQ(s.calls, (Calls{"Status(#5," + std::to_string(c.kind) + ",0)"})) << c.keys;
    }
}

TEST_F(WorldFixture, StatusInAFightPoisonAndTeams)
{
    s.Introduce(5, 1, false);
    s.CurrentRoom().SetInt("is_fightroom", 1);
    s.Forget();
    // In a fight room sleep makes no Status call, while unconsciousness does, with 1 as the last
    // argument.
    s.Feed("&C=23&T=5&tea=-1&dis=睡梦中");
    EXPECT_TRUE(s.calls.empty());
    s.Feed("&C=23&T=5&tea=-1&dis=昏迷不醒");
    EXPECT_EQ(s.calls, (Calls{"Status(#5,1,1)"}));

    struct Step {
        int poison;
        Calls calls;
    };
    // The steps run on one session and each is judged against the poison value before it: a rise
    // to 5 gives 7, the same 5 gives nothing, and a drop to 3 or to 0 gives 8.
    const Step steps[] = {{5, {"Status(#5,7,1)"}}, {5, {}}, {3, {"Status(#5,8,1)"}}, {0, {"Status(#5,8,1)"}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "poison " << step.poison);
        s.Forget();
        s.Feed("&C=23&T=5&tea=-1&poi=" + std::to_string(step.poison));
        EXPECT_EQ(s.calls, step.calls) << step.poison;
    }

    s.Forget();
    // In a fight room a person appears on joining a team and leaves when the team goes back to -1;
    // repeating the same team is silent.
    s.Feed("&C=23&T=5&tea=2");
    s.Feed("&C=23&T=5&tea=2");
    s.Feed("&C=23&T=5&tea=-1");
    EXPECT_EQ(s.calls, (Calls{"EnteredRoom(#5,1,1)", "LeftRoom(#5,1,1)"}));
}

TEST_F(WorldFixture, StatusWritesPlayerValuesOnlyForThePlayerAndSkipsItems)
{
    s.Introduce(5, 1, false);
    s.Introduce(8, 1, true);
    s.Forget();
    s.Feed("&C=23&T=100&tea=-1&hp=50&mp=20&eh=60&mm=30&att=7&def=8&jl=9");
    s.Feed("&C=23&T=5&tea=-1&hp=50");
    s.Feed("&C=23&T=8&tea=-1&sta=4");
    EXPECT_EQ(player->GetInt("hp"), 50);
    EXPECT_EQ(player->GetInt("max_mp"), 30);
    EXPECT_EQ(player->GetInt("mp_factor"), 9);
    // IsMissing and not GetInt, because an absent integer also reads as 0.
    EXPECT_TRUE(s.FindObject(5)->props.IsMissing("hp"));
    EXPECT_TRUE(s.FindObject(8)->props.IsMissing("status"));
    EXPECT_EQ(s.calls, (Calls{"Status(#100,0,0)", "Status(#5,0,0)"}));
}

}  // namespace kestrin
