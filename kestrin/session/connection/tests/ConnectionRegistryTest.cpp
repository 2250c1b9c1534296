/*
 * Checks the registry of world objects and the selection rules without a network: sent lines go to
 * a recording socket, and the player is an ordinary registered object standing in the room.
 * Objects are found by id, and their owner decides whether a selection still holds. The selected
 * and target ids are stored as plain numbers and are checked against the registry only when the
 * object is asked for, at which point a stale id is reset to 0.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/session/model/Item.h"
#include "kestrin/session/connection/tests/RecordingLineSocket.h"

namespace kestrin {

namespace {

// A connection with a player standing in the room.
class Registry : public ::testing::Test {
protected:
    // Counts selection changes and disconnects and opens up SetPlayer. Disconnect still calls the
    // base, so the real clean-up takes place as well.
    struct Probe : GameConnection {
        int selectionChanges = 0;
        std::vector<std::string> printed;
        int disconnects = 0;
        void OnSelectionChanged() override { ++selectionChanges; }
        void PrintText(const char* text) override { printed.emplace_back(text); }
        void Disconnect() override
        {
            ++disconnects;
            GameConnection::Disconnect();
        }
        void Become(Character* p) { SetPlayer(p); }
    };

    void SetUp() override
    {
        c.SetProtocolKey(ProtocolKey::Default());
        c.UseSendSocket(&sock);
        // The player has to be in the registry before Become, since SetPlayer expects a registered
        // object.
        player = static_cast<Character*>(c.GetOrCreateObject(1, false, &c.CurrentRoom()));
        c.Become(player);
    }

    Probe c;
    RecordingLineSocket sock;
    Character* player = nullptr;
};

TEST_F(Registry, GetOrCreateObjectMakesOneObjectPerId)
{
    WorldObject* sword = c.GetOrCreateObject(7, true, player);
    ASSERT_NE(sword, nullptr);
    EXPECT_TRUE(sword->IsKind(3));
    EXPECT_EQ(sword->GetString("name"), "\xCE\xEF\xC6\xB7"); // 物品
    EXPECT_EQ(sword->GetInt("object"), 7);
    EXPECT_EQ(sword->Owner(), player);
    EXPECT_EQ(c.FindObject(7), sword);

    WorldObject* guard = c.GetOrCreateObject(8, false, nullptr);
    EXPECT_TRUE(guard->IsKind(4));
    EXPECT_EQ(guard->Owner(), nullptr);
    EXPECT_EQ(c.FindObject(99), nullptr);
}

TEST_F(Registry, KnownIdMovesOnlyWhenTheContainerDiffers)
{
    WorldObject* a = c.GetOrCreateObject(7, true, &c.CurrentRoom());
    WorldObject* b = c.GetOrCreateObject(8, true, &c.CurrentRoom());
    // Same container: the contents order does not change.
    EXPECT_EQ(c.GetOrCreateObject(7, true, &c.CurrentRoom()), a);
    // New arrivals go to the front, so b stands before a. Had the repeated call moved a again, a
    // would be in front now.
    EXPECT_EQ(c.CurrentRoom().Contents().front(), b);
    // The item flag is false here but has no effect: it counts only when the object is created.
    EXPECT_EQ(c.GetOrCreateObject(7, false, player), a);
    EXPECT_EQ(a->Owner(), player);
    EXPECT_TRUE(a->IsKind(3)) << "an existing object keeps its class";
    EXPECT_EQ(c.GetOrCreateObject(7, true, nullptr), a);
    EXPECT_EQ(a->Owner(), nullptr);
}

TEST_F(Registry, SelectionKeepsThePreviousAsTarget)
{
    c.SelectObject(5);
    c.SelectObject(9);
    EXPECT_EQ(c.SelectedId(), 9);
    EXPECT_EQ(c.TargetId(), 5);
    EXPECT_EQ(c.selectionChanges, 2);
}

TEST_F(Registry, SelectedObjectMustStillBeAtHand)
{
    struct Case {
        const char* name;
        WorldObject* place;
        bool isUser;
        bool kept;
    };
    // An item without an owner, so whatever lies in it is neither in the room nor carried by the
    // player.
    WorldObject* elsewhere = c.GetOrCreateObject(50, true, nullptr);
    const Case cases[] = {
        {"in the room", &c.CurrentRoom(), false, true},
        {"carried", player, false, true},
        {"walked away", elsewhere, false, false},
        {"walked away, a user", elsewhere, true, true},
        {"detached", nullptr, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // From the second case on, object 20 exists already, so this call only moves it to the new
        // place.
        WorldObject* o = c.GetOrCreateObject(20, false, k.place);
        o->SetInt("is_user", k.isUser ? 1 : 0);
        c.SelectObject(20);
        EXPECT_EQ(c.GetSelectedObject(), k.kept ? o : nullptr) << k.name;
        // A selection that fails the check is also forgotten, so the id goes back to 0.
        EXPECT_EQ(c.SelectedId(), k.kept ? 20 : 0) << k.name;
    }
}

TEST_F(Registry, TargetMustStandInTheRoom)
{
    WorldObject* o = c.GetOrCreateObject(20, false, &c.CurrentRoom());
    // Being a user keeps a selection alive from afar, but it must not do so for a target.
    o->SetInt("is_user", 1);
    c.SelectObject(20);
    // Selecting 0 pushes the previous id, 20, into the target.
    c.SelectObject(0);
    EXPECT_EQ(c.GetTargetObject(), o);
    // Even an object the player carries is no valid target; only the room counts.
    o->MoveTo(player);
    EXPECT_EQ(c.GetTargetObject(), nullptr);
    EXPECT_EQ(c.TargetId(), 0);
}

TEST_F(Registry, NoPlayerMeansNoSelection)
{
    c.GetOrCreateObject(20, false, &c.CurrentRoom());
    c.SelectObject(20);
    c.Become(nullptr);
    EXPECT_EQ(c.GetSelectedObject(), nullptr);
    EXPECT_EQ(c.SelectedId(), 20) << "kept for when the player is back";
}

TEST_F(Registry, SelectFriendByIdConsidersFarObjectsOnlyWhenFriends)
{
    WorldObject* far = c.GetOrCreateObject(30, false, nullptr);
    far->SetString("id", "kr");
    // The id matches, but the object is neither at hand nor a friend, so it is not found.
    EXPECT_EQ(c.SelectFriendById("kr"), nullptr);
    far->SetInt("is_friend", 1);
    // Sets the selection to 3 and the target to 0. Had SelectFriendById gone through SelectObject,
    // 3 would have become the target.
    c.SelectObject(3);
    EXPECT_EQ(c.SelectFriendById("kr"), far);
    EXPECT_EQ(c.SelectedId(), 30);
    EXPECT_EQ(c.TargetId(), 0) << "the target id does not change";

    // Not marked as a friend, yet found, because it stands in the room.
    WorldObject* near = c.GetOrCreateObject(31, false, &c.CurrentRoom());
    near->SetString("id", "zz");
    EXPECT_EQ(c.SelectFriendById("zz"), near);
    EXPECT_EQ(c.SelectFriendById("nobody"), nullptr);
}

TEST_F(Registry, DisconnectFreesObjectsSkillsPlayerAndFriends)
{
    WorldObject* bag = c.GetOrCreateObject(40, true, player);
    // An object inside another one, so the clean-up also has to cope with nested contents.
    c.GetOrCreateObject(41, true, bag);
    c.GetOrCreateObject(42, false, &c.CurrentRoom());
    c.GetSkill("sword", false);
    c.FriendIds().push_back(12);
    c.Disconnect();
    EXPECT_TRUE(c.Objects().empty());
    EXPECT_TRUE(c.Skills().empty());
    EXPECT_TRUE(c.FriendIds().empty());
    // The player is itself one of the freed objects, so the pointer must be cleared with them. The
    // same goes for the room's contents, as the room lives on.
    EXPECT_EQ(c.Player(), nullptr);
    EXPECT_TRUE(c.CurrentRoom().Contents().empty());
}

TEST_F(Registry, ConnectWhileLoggedInQuitsInsteadOfConnecting)
{
    // Differs from the registry id 1, which shows that the number in front of the command is read
    // from the player's "object" value.
    player->SetInt("object", 812);
    c.Connect();
    EXPECT_EQ(c.disconnects, 1);
    EXPECT_EQ(c.Player(), nullptr);
    EXPECT_FALSE(c.HasConnectThread());
    std::string quit = "812 quit";
    c.Scramble(quit.data());
    // Only the text is scrambled; the TAB and the line feed are added after it and go out as they
    // are.
    EXPECT_EQ(sock.wire, quit + "\t\n");
    ASSERT_FALSE(c.printed.empty());
    // The ready line is printed even though no connection is made. Its wording depends on the
    // scramble mode, so the test asks the connection which one is in use.
    EXPECT_EQ(c.printed[0], c.ScrambleMode() ? "$HIY\xA1\xBE\xCF\xB5\xCD\xB3\xA1\xBF\xCD\xBC\xCE\xC4\xCF\xDF\xC2\xB7\xD2\xD1\xBE\xCD\xD0\xF7$COM"
                                             : "$HIY\xA1\xBE\xCF\xB5\xCD\xB3\xA1\xBF\xB1\xEA\xD7\xBC\xCF\xDF\xC2\xB7\xD2\xD1\xBE\xCD\xD0\xF7$COM");
}

} // namespace

}  // namespace kestrin
