/*
 * Tests worlds, the part of a scenario that answers commands according to the room a client is in.
 * The first half parses a small two-room world and asks it for answers directly; the second half
 * walks the demo world file, once as a graph of rooms and once through a running server. The
 * current room belongs to the caller: Answer takes it by reference and changes it when a move
 * succeeds.
 */
#include "testserver/tests/ClientSide.h"
#include "testserver/tests/LoopbackClient.h"
#include "testserver/Scenario.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <set>

namespace testserver {

namespace {

using namespace std::chrono_literals;
using Records = std::vector<std::string>;

// Rooms a and b lead to each other, so a move can be told from staying by both the records and the
// room. The sends under login and who belong to those commands, the others to the room above them.
const char* kWorld = "login\n"
                     "  send &C=18&M=服&U=812\n"
                     "who\n"
                     "  send &C=33&n=1&i0=812\n"
                     "room a\n"
                     "  send &C=10&R=1&N=甲\n"
                     "  exit north b\n"
                     "room b\n"
                     "  send &C=10&R=2&N=乙\n"
                     "  send &C=24&R=2&D=south\n"
                     "  exit south a\n";

struct AnswerCase {
    const char* name;
    const char* line;
    Records records;
    // Room key after the command; it differs from "a" only where a move succeeded.
    const char* roomAfter;
};

class WorldAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(WorldAnswers, FromRoomA)
{
    auto s = Scenario::ParseGbk(kWorld);
    ASSERT_NE(s, nullptr);
    // Not const, because Answer writes the new room into it.
    std::string room = "a";
    EXPECT_EQ(s->GetWorld().Answer(GetParam().line, room), GetParam().records);
    EXPECT_EQ(room, GetParam().roomAfter);
}

// A login gets the room's records before its own result. The leading id may be missing, and go
// accepts a 0 before the direction or the name of a neighbouring room; "甲" is the name of room a
// itself, so it counts as no way out.
INSTANTIATE_TEST_SUITE_P(
    Commands, WorldAnswers,
    ::testing::Values(
        AnswerCase{"LoginGetsRoomThenResult", "login none TG2.08 acc pw  ", {"&C=10&R=1&N=甲", "&C=18&M=服&U=812"}, "a"},
        AnswerCase{"Look", "812 look", {"&C=10&R=1&N=甲"}, "a"},
        AnswerCase{"LookWithoutId", "look", {"&C=10&R=1&N=甲"}, "a"},
        AnswerCase{"Go", "812 go north", {"&C=10&R=2&N=乙", "&C=24&R=2&D=south"}, "b"},
        AnswerCase{"GoWithZero", "812 go 0 north", {"&C=10&R=2&N=乙", "&C=24&R=2&D=south"}, "b"},
        AnswerCase{"GoByRoomName", "812 go 0 乙", {"&C=10&R=2&N=乙", "&C=24&R=2&D=south"}, "b"},
        AnswerCase{"GoByNameOfNoNeighbour", "812 go 0 甲", {"&C=19&M=这个方向没有出路。"}, "a"},
        AnswerCase{"NoSuchExit", "812 go west", {"&C=19&M=这个方向没有出路。"}, "a"},
        AnswerCase{"GoNowhere", "812 go", {"&C=19&M=你要往哪里走？"}, "a"},
        AnswerCase{"Who", "812 who 0 0 0", {"&C=33&n=1&i0=812"}, "a"},
        AnswerCase{"LocateIgnored", "812 loc 0 12 12", {}, "a"},
        AnswerCase{"DownloadIgnored", "0 downloaduser 812", {}, "a"},
        AnswerCase{"Unknown", "812 dance", {"&C=19&M=什么？"}, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string DemoWorldPath()
{
    // The path comes from a macro that has to be defined when the tests are built.
    return TESTSERVER_DEMO_WORLD;
}

TEST(DemoWorld, EveryRoomIsReachableAndShowsItsExits)
{
    std::string error;
    auto s = Scenario::ParseFile(DemoWorldPath(), &error);
    ASSERT_NE(s, nullptr) << error;
    // A world file becomes a single EnterWorld step whose data is the key of the starting room;
    // the walk below begins there.
    ASSERT_EQ(s->Steps().size(), 1u);
    ASSERT_EQ(s->Steps()[0].op, Scenario::Op::EnterWorld);
    const World& world = s->GetWorld();

    std::set<std::string> seen;
    std::vector<std::string> todo{s->Steps()[0].data};
    while (!todo.empty()) {
        std::string name = todo.back();
        todo.pop_back();
        // Exits lead back and forth, so a room is handled only on its first visit; without this
        // the walk would never end.
        if (!seen.insert(name).second)
            continue;
        const World::Room* room = world.FindRoom(name);
        // Catches an exit whose target room is not defined.
        ASSERT_NE(room, nullptr) << name;
        ASSERT_FALSE(room->records.empty());
        EXPECT_EQ(room->records[0].rfind("&C=10&R=", 0), 0u) << name;
        for (const auto& [word, target] : room->exits) {
            // The closing '&' in the search keeps "north" from matching a record for "northeast";
            // it also requires another field after D.
            bool shown = std::any_of(room->records.begin(), room->records.end(), [&](const std::string& r) {
                return r.rfind("&C=24&", 0) == 0 && r.find("&D=" + word + "&") != std::string::npos;
            });
            EXPECT_TRUE(shown) << name << " does not show exit " << word;
            todo.push_back(target);
        }
        for (const auto& r : room->records)
            EXPECT_EQ(r.rfind("&C=", 0), 0u) << r;
    }
    // Equal sizes mean that no room in the file was left out by the walk.
    EXPECT_EQ(seen.size(), world.RoomNames().size());
    ASSERT_FALSE(world.login.empty());
    EXPECT_EQ(world.login[0].rfind("&C=18&", 0), 0u);
    // Any F key, even F=0, would read as a refusal to the text client.
    EXPECT_EQ(world.login[0].find("&F="), std::string::npos);
    EXPECT_FALSE(world.who.empty());
}

TEST(DemoWorld, WalkedOverTheWire)
{
    TestServer::Options o;
    o.key = ProtocolKey::Default();
    TestServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    ASSERT_TRUE(server.LoadScenarioFile(DemoWorldPath(), &error)) << error;
    LoopbackClient c(server.Port());
    auto key = o.key.Standard();
    // Drops the terminator and descrambles; an empty result means that nothing came and ends the
    // loops below.
    auto read = [&] {
        std::string r = c.ReadRecord();
        return r.empty() ? r : ClientSide::Scramble(r.substr(0, r.size() - 1), key, false);
    };
    ASSERT_TRUE(c.Write(ClientSide::Scramble("login none TG2.08 guest pw  ", key, false) + "\n"));
    EXPECT_EQ(read().rfind("&C=10&R=1001&", 0), 0u);
    std::string r;
    // The room's remaining records come before the login result, so they are skipped until the
    // &C=18 record turns up.
    do
        r = read();
    while (!r.empty() && r.rfind("&C=18&", 0) != 0);
    EXPECT_NE(r.find("&U=812"), std::string::npos);
    // The scenario counts as finished once the world is entered, yet the connection stays open and
    // goes on answering, as the move below shows.
    EXPECT_TRUE(server.WaitForScenarios(2000ms));

    ASSERT_TRUE(c.Write(ClientSide::TextClientLine("812 go north", key)));
    // Skips whatever is still unread until the next room record, which must be that of the new
    // room.
    do
        r = read();
    while (!r.empty() && r.rfind("&C=10&", 0) != 0);
    EXPECT_EQ(r.rfind("&C=10&R=1002&", 0), 0u);
}

} // namespace

}  // namespace testserver
