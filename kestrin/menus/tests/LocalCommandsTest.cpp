/*
 * Feeds command strings to LocalCommands and checks what comes out: the return value, the lines
 * sent, the texts printed and the changes in the session. The main test is a table in which each
 * case gets its own world, with answers to prompts queued in the recording host before the command
 * runs. Further tests cover side effects that leave no line, commands that are too long, and the
 * cutting of entered text. A prompt with no queued answer counts as cancelled.
 */
#include "kestrin/menus/LocalCommands.h"
#include "kestrin/menus/tests/MenuWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin {

namespace {

// consumed is what Handle returns: 1 when the command was dealt with here, even if nothing was
// sent, and 0 when it is left to the caller. sent holds just the lines that went through the host,
// so it is empty for a command that goes on. printed has a default because few cases print.
struct Case {
    const char* name;
    std::function<void(MenuWorld&)> setUp;
    const char* command;
    int consumed;
    std::vector<std::string> sent;
    std::vector<std::string> printed = {};
};

// Carried: a sword (8), 25 coins (9, id "coin"), 3 pills (10); in the room a
// waiter (5) and a box (7).
void Stocked(MenuWorld& w)
{
    // These two numbers turn up in the drop lines: "drop 8" becomes "drop 8 120 64 to 0 1", with 0
    // for no box and 1 for the amount.
    w.player->SetInt("map/ex", 120);
    w.player->SetInt("map/ey", 64);
    w.Thing(8, "长剑", w.player);
    WorldObject* coins = w.Thing(9, "铜钱", w.player);
    // 25 coins would be enough to ask for an amount, but "get 9" goes out as typed. No answer is
    // queued there, so a prompt would have cancelled the command and the case would fail.
    coins->SetInt("amount", 25);
    coins->SetString("id", "coin");
    w.Thing(10, "药丸", w.player)->SetInt("amount", 3);
    w.Person(5, "店小二");
    w.Thing(7, "木箱")->SetInt("is_box", 1);
}

// Replaces the queue of answers to amount prompts, to be used up in the given order.
void Amounts(MenuWorld& w, std::initializer_list<int32_t> a)
{
    w.host.amounts.assign(a.begin(), a.end());
}

TEST(LocalCommandsTest, CommandsBecomeTheLinesTheServerSees)
{
    // With 3 pills carried, an answer of 2 is sent as it is, 4 is refused with a message, and
    // "all" becomes 3. In templates the mark in front picks the source: $1 asks for an amount, $2
    // for a text, $0 takes the selection. Cancelling the amount sends nothing, but cancelling the
    // text still sends the line with an empty text, hence the blank at the end of "nickname 0 ".
    const Case cases[] = {
        {"an ordinary command is not consumed", Stocked, "look 5", 0, {}},
        {"mv is refused locally", Stocked, "mv 1 2", 1, {}, {"无效的指令。"}},
        {"loc is refused locally", Stocked, "loc", 1, {}, {"无效的指令。"}},
        {"drop of one thing", Stocked, "drop 8", 1, {"drop 8 120 64 to 0 1"}},
        {"drop into a box asks for the amount", [](MenuWorld& w) { Stocked(w); Amounts(w, {2}); }, "drop 10 to 7", 1,
         {"drop 10 120 64 to 7 2"}},
        {"drop above what is carried", [](MenuWorld& w) { Stocked(w); Amounts(w, {4}); }, "drop 10", 1, {},
         {"输入的数量超过现有数量。"}},
        {"drop of all of them", [](MenuWorld& w) { Stocked(w); Amounts(w, {-2}); }, "drop 10", 1, {"drop 10 120 64 to 0 3"}},
        {"drop cancelled", [](MenuWorld& w) { Stocked(w); Amounts(w, {-1}); }, "drop 10", 1, {}},
        {"drop of an unknown thing goes on", Stocked, "drop 99", 0, {}},
        {"drop of another form sends nothing", Stocked, "drop sword", 1, {}},
        {"give of one thing as given", Stocked, "give 8 to 5", 1, {"give 8 to 5"}},
        {"give of several asks", [](MenuWorld& w) { Stocked(w); Amounts(w, {2}); }, "give 10 to 5", 1, {"give 10 to 5 2"}},
        {"give of an unknown thing sends nothing", Stocked, "give 99 to 5", 1, {}},
        {"get of coins goes as given", Stocked, "get 9", 1, {"get 9"}},
        {"get of several from a box asks", [](MenuWorld& w) { Stocked(w); Amounts(w, {1}); }, "get 10 from 7", 1,
         {"get 10 from 7 1"}},
        {"get of an unknown thing goes on", Stocked, "get 99", 0, {}},
        {"deposit asks without a limit", [](MenuWorld& w) { Stocked(w); Amounts(w, {500}); }, "deposit 6", 1, {"deposit 6 500"}},
        {"withdraw cancelled sends nothing", [](MenuWorld& w) { Stocked(w); Amounts(w, {-1}); }, "withdraw 6", 1, {}},
        {"remfriend goes out as given", Stocked, "remfriend 0 yuan", 1, {"remfriend 0 yuan"}},
        {"t of an unknown friend asks the server", Stocked, "t x laowang", 1, {"addfriend 0 laowang"}},
        {"settarget with a text", [](MenuWorld& w) { w.host.texts = {"laoli"}; }, "settarget", 1, {"addfriend 0 laoli"}},
        {"settarget cancelled", [](MenuWorld&) {}, "settarget", 1, {}},
        {"skill is also sent", Stocked, "skill", 0, {}},
        {"amount template", [](MenuWorld& w) { Amounts(w, {30}); }, "$1set 0 exercise $2", 1, {"set 0 exercise 30"}},
        {"amount template cancelled", [](MenuWorld& w) { Amounts(w, {-1}); }, "$1set 0 wimpy $2", 1, {}},
        {"text template", [](MenuWorld& w) { w.host.texts = {"大侠"}; }, "$2nickname 0 $2", 1, {"nickname 0 大侠"}},
        {"text template cancelled still sends", [](MenuWorld&) {}, "$2nickname 0 $2", 1, {"nickname 0 "}},
        {"selection template", [](MenuWorld& w) { Stocked(w); w.Select(5); }, "$0look $1", 1, {"look 5"}},
        {"template without selection names the room", [](MenuWorld&) {}, "$0look $1", 1, {"look 1001"}},
        {"template that leads to a direct word", [](MenuWorld& w) { Stocked(w); }, "$0drop 8", 1,
         {"drop 8 120 64 to 0 1"}},
        {"sub-menu words are never sent", Stocked, "_give 5", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case keeps selections, queued answers and recorded lines from leaking
        // into the next one.
        MenuWorld w;
        c.setUp(w);
        LocalCommands local(w.session, w.host);
        EXPECT_EQ(local.Handle(c.command), c.consumed);
        EXPECT_EQ(Joined(w.host.sent), Joined(c.sent));
        EXPECT_EQ(Joined(w.host.printed), Joined(c.printed));
        // A queued answer left over means that a prompt the case counts on never ran.
        EXPECT_TRUE(w.host.amounts.empty());
        EXPECT_TRUE(w.host.traces.empty());
    }
}

TEST(LocalCommandsTest, SideEffectsOfDirectWords)
{
    MenuWorld w;
    Stocked(w);
    LocalCommands local(w.session, w.host);

    // give makes the receiver the selection without the hook.
    w.Select(8);
    // The receiver's id arrives through SetSelectedIdQuietly, which the recording host only notes
    // down, so 5 is looked for there and not in the session.
    local.Handle("give 8 to 5");
    EXPECT_EQ(w.host.quietSelection, 5);

    // trade remembers the shop and asks for its first page.
    w.session.SelectObject(5);
    local.Handle("trade 5");
    EXPECT_EQ(w.host.shopRequest, 5);

    // the who filter stays for later pages.
    local.Handle("who 0 0 2");
    EXPECT_EQ(w.session.WhoPage().filter, 2);
    // Without arguments the filter is left as it was, so the 2 from the line before must still be
    // there.
    local.Handle("who");
    EXPECT_EQ(w.session.WhoPage().filter, 2);

    // tunechannel_ picks the verb and its caption; outside the list the caption is empty.
    local.Handle("tunechannel_ 1");
    EXPECT_EQ(w.session.ChannelIndex(), 1);
    local.Handle("tunechannel_ 9");
    // A number outside the list is still stored as the index; what tells it apart is the empty
    // caption.
    EXPECT_EQ(w.session.ChannelIndex(), 9);
    local.Handle("tunechannel_ -3");
    EXPECT_EQ(w.host.captions, (std::vector<std::string>{"闲聊频道", "", ""}));

    // remfriend forgets the selected friend here too.
    WorldObject* f = w.Person(40, "老王");
    f->SetInt("is_friend", 1);
    // 40 is in the list twice on purpose: removing the friend takes out one entry, and {33, 40}
    // remains.
    w.session.FriendIds() = {33, 40, 40};
    w.Select(40);
    local.Handle("remfriend 0 wang");
    EXPECT_EQ(f->GetInt("is_friend"), 0);
    EXPECT_EQ(w.session.FriendIds(), (std::vector<int32_t>{33, 40}));
    EXPECT_EQ(w.host.friendRefreshes, 1);
    EXPECT_EQ(w.host.userRefreshes, 1);

    // t of a friend in reach selects it and sends nothing; an unknown one waits.
    f->SetString("id", "wang");
    // Earlier commands have filled the record. Emptying it lets the comparison below show that
    // only the unknown friend led to a line.
    w.host.sent.clear();
    local.Handle("t x wang");
    EXPECT_EQ(w.session.SelectedId(), 40);
    local.Handle("t x laoli");
    EXPECT_EQ(w.host.sent, std::vector<std::string>{"addfriend 0 laoli"});
    // The name is kept on the player under wait_target, which is how the wait for that friend can
    // be seen.
    EXPECT_EQ(w.player->GetString("wait_target"), "laoli");

    // skill with the player selected shows its skill list.
    w.Select(MenuWorld::kPlayerId);
    w.host.shown.clear();
    // The 0 lets the command go on to the server as well, while the menu is shown here with
    // placement 1.
    EXPECT_EQ(local.Handle("skill"), 0);
    EXPECT_EQ(w.host.shown, std::vector<int32_t>{1});
}

TEST(LocalCommandsTest, CommandsTooLongAreRefusedWholeWithATrace)
{
    MenuWorld w;
    Stocked(w);
    LocalCommands local(w.session, w.host);
    // 300 characters are too many even before anything is put in, so this template is refused by
    // its own length.
    const std::string longName(300, 'a');
    // A template whose text is over its room.
    EXPECT_EQ(local.Handle(("$0say " + longName).c_str()), 1);
    // One that only grows too long once the text is put in.
    w.host.texts = {std::string(200, 'b')};
    // The template is 18 characters long and passes by itself; the answer of 200 is what makes it
    // too long.
    EXPECT_EQ(local.Handle("$2nickname 0 $2 $2"), 1);
    // A direct command over its buffer.
    EXPECT_EQ(local.RunDirectCommand(("give " + std::string(600, '1')).c_str()), 1);
    // Three refusals leave three traces and no line at all, so no shortened command reached the
    // host.
    EXPECT_TRUE(w.host.sent.empty());
    EXPECT_EQ(w.host.traces.size(), 3u);
}

TEST(LocalCommandsTest, EnteredTextIsCutOnACharacterBoundary)
{
    MenuWorld w;
    LocalCommands local(w.session, w.host);
    std::string text(253, 'x');
    text += "好";  // its second byte would be the 255th
    w.host.texts = {text};
    // Stopping at 254 bytes would leave half of the last character behind. The whole character
    // goes instead, and the 253 plain ones stay.
    const std::string got = local.AskText();
    EXPECT_EQ(got, std::string(253, 'x'));
}

}  // namespace

}  // namespace kestrin
