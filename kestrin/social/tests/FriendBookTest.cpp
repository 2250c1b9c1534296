/*
 * Tests the friend book without any window: its rows, the queue of unread messages, the stored
 * history and the emote labels. A recording session is fed the lines a server would send.
 * FriendRows does more than list: it also makes the dialog entry of each friend, so the message
 * tests call it before ReceiveTell. PendingTellFrom is shared by the whole process and is set to 0
 * before each test.
 */
#include "kestrin/social/FriendBook.h"

#include "kestrin/session/game/PendingTell.h"
#include "kestrin/session/game/tests/RecordingSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace kestrin {

namespace {

// A session with two friends (objects 501 "Kai01" and 502 "mo") and a book
// whose history lives in a fresh folder.
class FriendBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart; tests of one process share the name, so the
        // folder is emptied before each.
        folder_ = std::filesystem::temp_directory_path() / ("friendbook_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        book_.SetHistory(TellHistory(folder_.string()));
        session_.EnterInn(100);
        AddFriend(501, "Kai01", "凯", "侠客");
        AddFriend(502, "mo", "墨", "");
        PendingTellFrom = 0;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void AddFriend(int id, const std::string& userId, const std::string& name, const std::string& rank)
    {
        const std::string ids = std::to_string(id);
        // The first line makes the object a friend, the second gives it the account by which
        // messages find it.
        session_.Feed("&C=25&U=" + ids + "&O=1");
        session_.Feed("&C=34&U=" + ids + "&N=" + name + "&I=" + userId + "&r=" + rank + "&t=t");
    }

    std::filesystem::path folder_;
    RecordingSession session_;
    FriendBook book_;
};

TEST_F(FriendBookTest, FriendRowsGiveEachFriendOneDialogPair)
{
    std::vector<FriendBook::Row> rows = book_.FriendRows(session_);
    // Four heading rows and two friends: the player counts in the heading's 3 but gets no row.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].text, "好友名单：(3人)");  // the player is on its own list
    EXPECT_EQ(rows[1].text, std::string(46, '-'));
    EXPECT_EQ(rows[2].text, "    头衔      姓名");
    EXPECT_EQ(rows[4].text, "侠客        凯(Kai01)         ");
    EXPECT_EQ(rows[4].item, 501);
    EXPECT_EQ(rows[5].item, 502);
    ASSERT_EQ(book_.Entries().size(), 2u);
    // Filling the list again must find the two entries, not add two more.
    book_.FriendRows(session_);
    EXPECT_EQ(book_.Entries().size(), 2u);
    EXPECT_TRUE(book_.FindTellDialogs("KAI01"));
}

TEST_F(FriendBookTest, FriendsTellsQueueInOrderAndAreStored)
{
    book_.FriendRows(session_);
    // The two spellings of the id are one friend and share one queue.
    EXPECT_TRUE(book_.ReceiveTell("kai01", "凯", "first"));
    EXPECT_TRUE(book_.ReceiveTell("Kai01", "凯", "second"));
    EXPECT_FALSE(book_.ReceiveTell("stranger", "生人", "hello"));
    // Still the friend's name: the refused stranger has left no mark.
    EXPECT_EQ(std::string(PendingTellName), "凯");

    std::vector<FriendBook::Row> rows = book_.FriendRows(session_);
    EXPECT_NE(rows[4].text.find(" (*)"), std::string::npos);

    TellRecord r;
    // Messages come out in the order they arrived; once the queue is empty the call answers false.
    ASSERT_TRUE(book_.TakeNextTell("KAI01", r));
    EXPECT_EQ(r.Text(), "first");
    EXPECT_EQ(PendingTellFrom, 0);
    rows = book_.FriendRows(session_);
    EXPECT_NE(rows[4].text.find(" (*)"), std::string::npos) << "the second message still waits";
    ASSERT_TRUE(book_.TakeNextTell("kai01", r));
    EXPECT_EQ(r.Text(), "second");
    EXPECT_FALSE(book_.TakeNextTell("kai01", r));
    rows = book_.FriendRows(session_);
    EXPECT_EQ(rows[4].text.find(" (*)"), std::string::npos);

    // One friend, one history whatever the id's case; the stranger's not at all.
    EXPECT_EQ(book_.History().Load("kai01").size(), 2u);
    EXPECT_EQ(book_.History().Load("Kai01").size(), 2u);
    EXPECT_TRUE(book_.History().Load("stranger").empty());
}

TEST_F(FriendBookTest, UncheckedSenderIdIsQueuedButNeverNamesAFile)
{
    book_.FriendRows(session_);
    // Not a friend entry either way; and an unchecked id never reaches a path.
    EXPECT_FALSE(book_.ReceiveTell("../mo", "x", "t"));
    EXPECT_FALSE(book_.AppendTellRecord("x", "../mo", "t"));
    // The folder is still empty, so no file was made under the refused id.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 0);
}

TEST_F(FriendBookTest, RemovedFriendsTellsArriveAsAStrangers)
{
    book_.FriendRows(session_);
    EXPECT_TRUE(book_.RemoveFriendDialogs("MO"));
    EXPECT_FALSE(book_.ReceiveTell("mo", "墨", "t"));
    // 502 is still the session's friend, so this refill would make the pair again if its removal
    // were not remembered.
    book_.FriendRows(session_);
    EXPECT_FALSE(book_.FindTellDialogs("mo")) << "has_add keeps a removed pair from coming back";
}

TEST_F(FriendBookTest, EmoteRowsInByteOrderWithTheirVerbs)
{
    // Fed out of order on purpose. The rows sort by the verb's bytes, not by label, so the capital
    // 'A' (0x41) comes before 'h' (0x68).
    for (const char* verb : {"wave", "ADMIRE1", "hug", "zzzother"})
        session_.Feed(std::string("&C=21&e=") + verb);
    const std::vector<FriendBook::Row> rows = FriendBook::EmoteRows(session_);
    std::vector<std::string> seen;
    for (const FriendBook::Row& r : rows)
        seen.push_back(r.text + "/" + r.verb);
    const std::vector<std::string> expected = {"仰慕/ADMIRE1", "拥抱/hug", "挥手/wave", "zzzother/zzzother"};
    EXPECT_EQ(seen, expected);
}

TEST_F(FriendBookTest, EmoteLabels)
{
    // Case does not matter, and a verb without a label comes back unchanged, the empty one too.
    struct Case {
        const char* verb;
        const char* label;
    } cases[] = {{"admire1", "仰慕"}, {"ADMIRE1", "仰慕"}, {"smirk", "得意笑"}, {"zzz", "入睡"},
                 {"tigermount4", "骑虎"}, {"accuse", "指责"}, {"nosuchverb", "nosuchverb"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        EXPECT_EQ(FriendBook::EmoteLabel(c.verb), c.label);
    }
}

} // namespace

}  // namespace kestrin
