// Running items: templates and prompts, object, sell, settings and channel
// submenus, what goes to the server, the interpreter and the followers, and
// where the menu ends up.
#include "pellor/actionmenu/tests/MenuTestWorld.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

using Lines = std::vector<std::string>;
using Items = std::vector<MenuWorld::Item>;

// A banker 42 in the scene, the target 9, two carried things.
struct Shop : MenuWorld {
    Shop()
    {
        GameObject& banker = AddScene(42, "掌柜");
        banker.IsBanker = true;
        AddScene(9, "小二");
        AddCarried(100, "刀", 1);
        AddCarried(101, "药", 5);
        // Object 9 gives the top-level menu its title 小二, which later tests take as the sign of a
        // return there.
        targetId = 9;
    }
    // Leaves one item, so RunItem(0) runs the command under test. The title, SubmenuOpen_ and a
    // pending preset stay as they were, and several tests rely on that.
    void Only(const std::string& text, int64_t id, const std::string& command)
    {
        menu.ClearItems();
        menu.AddItem(text, id, command, "");
    }
};

// The leading $0, $1 or $2 picks no prompt, a number or a text; in the rest of the line $1 becomes
// the item's id and $2 the answer. So "$1drop $1 12 12 to 0 $2" on item 42 with 5 typed sends
// "drop 42 12 12 to 0 5".
TEST(ActionMenuRun, ValueTemplatesAskAndSendWhatTheyMake)
{
    struct Case {
        const char* name;
        const char* command;
        int64_t id;
        std::function<void(QueuedPrompt&)> answer;
        Lines sent;
        Lines asked; // mode + caption
    };
    // Typed text loses pairs such as $3, then double blanks are halved in one pass: "a$3b$0c  d
    // e" becomes "abc d  e", three blanks leaving two. 0x81 and 0xFE are GBK lead bytes, but
    // neither $ nor a blank can be a trail byte, so they must not be skipped as half a character.
    // The "all" rows carry a 3 yet send 5, the amount of object 101, or nothing for the unknown
    // 555.
    const Case cases[] = {
            {"drop an amount", "$1drop $1 12 12 to 0 $2", 42, [](QueuedPrompt& p) { p.Type("5"); },
             {"drop 42 12 12 to 0 5"}, {"$1输入数字"}},
            {"sent without asking", "$0sell 9 42 99", 42, nullptr, {"sell 9 42 99"}, {}},
            {"use on a target", "$0use 42 to 9", 9, nullptr, {"use 42 to 9"}, {}},
            {"a text prompt", "$2say $2", 1, [](QueuedPrompt& p) { p.Type("你好"); }, {"say 你好"}, {"$2输入文字"}},
            {"typed pairs vanish, double blanks close up", "$2tell $2", 1,
             [](QueuedPrompt& p) { p.Type("a$3b$0c  d   e"); }, {"tell abc d  e"}, {"$2输入文字"}},
            {"a stray lead byte hides no pair or blanks", "$2tell $2", 1,
             [](QueuedPrompt& p) { p.Type("\x81$3b\xFE  d"); }, {"tell \x81" "b\xFE d"}, {"$2输入文字"}},
            {"an empty value leaves one trailing blank", "$0drop 100 12 12 to 9 $2", 100, nullptr,
             {"drop 100 12 12 to 9 "}, {}},
            {"all fills in the amount of the item's object", "$1give 101 to 9 $2", 101,
             [](QueuedPrompt& p) { p.All("3"); }, {"give 101 to 9 5"}, {"$1输入数字"}},
            {"all of an unknown object is empty", "$1give 555 to 9 $2", 555, [](QueuedPrompt& p) { p.All("3"); },
             {"give 555 to 9 "}, {"$1输入数字"}},
            {"cancelled", "$1drop $1 12 12 to 0 $2", 42, [](QueuedPrompt& p) { p.Cancel(); }, {}, {"$1输入数字"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop w;
        if (c.answer)
            c.answer(w.prompt);
        w.Only("x", c.id, c.command);
        // Only the cancelled row expects nothing sent, so the empty list marks it. A cancelled
        // prompt returns 0 and leaves the item in place.
        const bool cancelled = c.sent.empty();
        EXPECT_EQ(w.menu.RunItem(0), cancelled ? 0 : 1);
        EXPECT_EQ(w.host.sent, c.sent);
        Lines asked;
        for (const auto& [mode, caption] : w.prompt.asked)
            asked.push_back(mode + caption);
        EXPECT_EQ(asked, c.asked);
        if (cancelled) {
            EXPECT_EQ(w.Items(), (Items{{"x", c.command, c.id}}));
        }
    }
}

// For a deposit, "all" is not the amount of item 42 but that of the carried object whose IdText is
// "coin". With none carried the run prints a line and sends nothing, yet still returns 1.
TEST(ActionMenuRun, DepositAllTakesTheCoinsCarried)
{
    Shop w;
    w.prompt.All();
    w.Only("存款", 42, "$1deposit $1 $2");
    EXPECT_EQ(w.menu.RunItem(0), 1);
    EXPECT_TRUE(w.host.sent.empty());
    EXPECT_EQ(w.host.printed, (Lines{"你身上没有那麽多钱。\n"}));

    w.AddCarried(102, "金", 250).IdText = "coin";
    w.prompt.All();
    w.Only("存款", 42, "$1deposit $1 $2");
    w.menu.RunItem(0);
    EXPECT_EQ(w.host.sent, (Lines{"deposit 42 250"}));
}

// "All" takes the first of these that gives a sum: the banker object's Amount, then the text that
// came with the answer. With neither, a message is printed and no command goes out.
TEST(ActionMenuRun, WithdrawOrLoanAllNeverSendsZero)
{
    for (const char* verb : {"withdraw", "loan"}) {
        SCOPED_TRACE(verb);
        const std::string command = std::string("$1") + verb + " $1 $2";
        Shop w;
        // The banker's record carries no sum: nothing typed, nothing sent.
        w.prompt.All("");
        w.Only("x", 42, command);
        EXPECT_EQ(w.menu.RunItem(0), 1);
        EXPECT_TRUE(w.host.sent.empty());
        ASSERT_EQ(w.host.printed.size(), 1u);
        // What was typed is the amount then.
        w.prompt.All("300");
        w.Only("x", 42, command);
        w.menu.RunItem(0);
        EXPECT_EQ(w.host.sent, (Lines{std::string(verb) + " 42 300"}));
        // A sum the server gave with the banker is the whole amount.
        w.scene.FindById(42)->Amount = 900;
        w.prompt.All("");
        w.Only("x", 42, command);
        w.menu.RunItem(0);
        EXPECT_EQ(w.host.sent.back(), std::string(verb) + " 42 900");
    }
}

TEST(ActionMenuRun, APresetAnswersTheNextPromptOnce)
{
    Shop w;
    w.menu.PresetInput("100");
    w.Only("存款", 42, "$1deposit $1 $2");
    w.menu.RunItem(0);
    EXPECT_EQ(w.host.sent, (Lines{"deposit 42 100"}));
    EXPECT_TRUE(w.prompt.asked.empty());
    EXPECT_FALSE(w.menu.PresetPending);

    // The nickname always asks and leaves the preset for the next prompt.
    w.menu.PresetInput("8");
    w.prompt.Type("大侠");
    w.Only("设置江湖绰号", 7, "_set4");
    EXPECT_EQ(w.menu.RunItem(0), 1);
    EXPECT_EQ(w.host.executed, (Lines{"/nickname 大侠"}));
    EXPECT_TRUE(w.menu.PresetPending);
    // The prompt queue is empty by now, so a real question would come back cancelled and send
    // nothing; the 8 can only be the preset kept through the nickname.
    w.Only("设置逃跑系数", 7, "_set1");
    w.menu.RunItem(0);
    EXPECT_EQ(w.host.sent.back(), "set 0 wimpy 8");
    EXPECT_FALSE(w.menu.PresetPending);
}

// The submenu keeps the title it was opened under. _set1 and _set2 send a set line to the server,
// while _set3 and _set4 go through ExecuteCommand.
TEST(ActionMenuRun, Settings)
{
    Shop w;
    w.menu.SetTitle("小二");
    w.Only("设置环境参数", 7, "_set");
    EXPECT_EQ(w.menu.RunItem(0), 1);
    EXPECT_EQ(w.Items(), (Items{{"设置逃跑系数", "_set1", 7}, {"设置打坐参数", "_set2", 7},
                                {"设置加力参数", "_set3", 7}, {"设置江湖绰号", "_set4", 7}}));
    EXPECT_EQ(w.menu.MenuTitle, "小二");
    EXPECT_TRUE(w.menu.SubmenuOpen_);

    w.prompt.Type("30");
    EXPECT_EQ(w.Choose("设置打坐参数"), 1);
    EXPECT_EQ(w.host.sent, (Lines{"set 0 exercise 30"}));
    EXPECT_FALSE(w.menu.SubmenuOpen_);
    EXPECT_EQ(w.prompt.asked.back(), (std::pair<std::string, std::string>{"$1", "输入打坐参数"}));

    w.prompt.All("20");
    w.Only("x", 7, "_set3");
    EXPECT_EQ(w.menu.RunItem(0), 1);
    EXPECT_EQ(w.host.executed, (Lines{"/enforce 20"}));

    // A cancelled setting returns 1, where a cancelled value template returns 0.
    w.prompt.Cancel();
    w.Only("x", 7, "_set1");
    EXPECT_EQ(w.menu.RunItem(0), 1);
    EXPECT_EQ(w.host.sent.size(), 1u);
    EXPECT_EQ(w.menu.MenuTitle, "小二"); // back at the top level
    EXPECT_FALSE(w.menu.SubmenuOpen_);
}

TEST(ActionMenuRun, ObjectSubmenusListCarriedThingsLastFirst)
{
    Shop w;
    // Only 101 is usable, so _use lists one row. That row carries target 9 as its id, while give
    // and drop rows carry the object's own id, from which "all" finds the amount.
    w.player.Objects[1].CanUse = true;
    w.Only("给小二物品", 9, "_give");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "给小二物品");
    // More than one of a thing puts 数量5的 before the name and asks for a number with $1; a single
    // thing goes out at once with $0.
    EXPECT_EQ(w.Items(), (Items{{"数量5的药", "$1give 101 to 9 $2", 101}, {"刀", "$0give 100 to 9", 100}}));
    EXPECT_TRUE(w.menu.SubmenuOpen_);

    w.Only("丢到小二", 9, "_drop");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "丢到小二");
    // The single 刀 keeps $2 in its $0 line; with nothing asked it becomes empty, which leaves the
    // trailing blank seen in the template cases.
    EXPECT_EQ(w.Items(),
              (Items{{"数量5的药", "$1drop 101 12 12 to 9 $2", 101}, {"刀", "$0drop 100 12 12 to 9 $2", 100}}));

    w.Only("对小二使用", 9, "_use");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "对小二使用");
    EXPECT_EQ(w.Items(), (Items{{"数量5的药", "$0use 101 to 9", 9}}));

    // Choosing it sends the line and returns to the top level.
    w.menu.RunItem(0);
    EXPECT_EQ(w.host.sent, (Lines{"use 101 to 9"}));
    EXPECT_FALSE(w.menu.SubmenuOpen_);
    EXPECT_EQ(w.menu.MenuTitle, "小二");

    w.player.Objects.clear();
    w.Only("x", 9, "_use");
    w.menu.RunItem(0);
    EXPECT_EQ(w.Items(), (Items{{"你没有可以对人使用的东东。", "", 9}}));
    w.Only("x", 9, "_give");
    w.menu.RunItem(0);
    EXPECT_EQ(w.Items(), (Items{{"你没有可以送人的东东。", "", 9}}));
    // Its empty command goes back to the top level.
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "小二");

    // No scene object for the target: nothing changes.
    w.targetId = 0;
    w.Only("x", 9, "_use");
    EXPECT_EQ(w.menu.RunItem(0), 1);
    EXPECT_EQ(w.Items(), (Items{{"x", "_use", 9}}));
}

// SellMenuOpen_ gates BuildSellMenu: _sell sets it, a sale keeps it and BuildForTarget clears it,
// so a rebuild does nothing while the sell list is closed.
TEST(ActionMenuRun, TheSellListStaysOpenAndFollowsTheGoods)
{
    Shop w;
    w.menu.BuildSellMenu(); // not open: nothing
    EXPECT_TRUE(w.Items().empty());
    w.Only("向小二出售", 9, "_sell");
    EXPECT_EQ(w.menu.RunItem(0), 1);
    EXPECT_TRUE(w.menu.SellMenuOpen_);
    EXPECT_EQ(w.menu.MenuTitle, "卖给小二东西");
    EXPECT_EQ(w.Items(), (Items{{"数量5的药", "$0sell 9 101 99", 101}, {"刀", "$0sell 9 100 99", 100}}));
    EXPECT_EQ(w.menu.RunItem(1), 1);
    EXPECT_EQ(w.host.sent, (Lines{"sell 9 100 99"}));
    EXPECT_TRUE(w.menu.SellMenuOpen_);
    EXPECT_EQ(w.menu.MenuTitle, "卖给小二东西");
    // Sending the sell line leaves player.Objects alone; the list shrinks once the object is gone
    // and BuildSellMenu runs again.
    w.player.Objects.erase(w.player.Objects.begin());
    w.menu.BuildSellMenu();
    EXPECT_EQ(w.Items(), (Items{{"数量5的药", "$0sell 9 101 99", 101}}));
    w.player.Objects.clear();
    w.menu.BuildSellMenu();
    EXPECT_EQ(w.Items(), (Items{{"你没有可以出售的东东。", "", 9}}));
    w.menu.BuildForTarget();
    EXPECT_FALSE(w.menu.SellMenuOpen_);
}

TEST(ActionMenuRun, ChannelsAndTheirMenu)
{
    Shop w;
    w.menu.SetTitle("广场");
    w.Only("频道设置", 0, "_000");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "广场");
    EXPECT_EQ(w.Items(), (Items{{"拒绝私聊", "/refusetell", 0}, {"接受私聊", "/wantlisten", 0},
                                {"拒绝收听ad频道", "/tune ad", 0}}));

    w.Only("闲聊", 0, "setchannel 闲聊 chat");
    w.menu.RunItem(0);
    // Two blanks in a row make the label empty, and the next command has no verb after its one
    // word. Neither reaches SetChannel.
    w.Only("x", 0, "setchannel  chat");
    w.menu.RunItem(0);
    w.Only("x", 0, "setchannel nochannel");
    w.menu.RunItem(0);
    EXPECT_EQ(w.host.channels, (std::vector<std::pair<std::string, std::string>>{{"闲聊", "chat"}}));
    EXPECT_EQ(w.menu.MenuTitle, "小二"); // each went back to the top level
}

// Practice, cast, learn and sell lines keep the submenu; the other commands here, and an empty
// one, go back to the top. An unknown name with a leading underscore changes nothing.
TEST(ActionMenuRun, WhereTheMenuEndsUp)
{
    struct Case {
        const char* command;
        bool staysOpen;
    };
    const Case cases[] = {{"/practice sword", true}, {"/cast sword jian", true}, {"/learn sword", true},
                          {"$0sell 9 100 99", true},  {"/look", false},          {"/enable sword none", false},
                          {"$0drop 100 12 12 to 9 $2", false}, {"", false},      {"_nothing", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Shop w;
        w.menu.SetTitle("子菜单");
        w.menu.SubmenuOpen_ = true;
        w.Only("x", 9, c.command);
        EXPECT_EQ(w.menu.RunItem(0), 1);
        EXPECT_EQ(w.menu.SubmenuOpen_, c.staysOpen);
        EXPECT_EQ(w.menu.MenuTitle, c.staysOpen ? "子菜单" : "小二");
    }
}

// A / command goes to the followers as well as to ExecuteCommand, a ! command only to
// ExecuteCommand, and a template's finished line to the followers and the server. The ; in "/ask
// a;b" must not split the command on either path.
TEST(ActionMenuRun, CommandsReachTheFollowersWhole)
{
    Shop w;
    w.Only("x", 9, "/ask a;b");
    w.menu.RunItem(0);
    w.Only("x", 9, "!lead x");
    w.menu.RunItem(0);
    w.Only("x", 9, "$0give 100 to 9");
    w.menu.RunItem(0);
    EXPECT_EQ(w.host.forwarded, (Lines{"cmd:/ask a;b", "line:give 100 to 9"}));
    EXPECT_EQ(w.host.executed, (Lines{"/ask a;b", "!lead x"}));
    EXPECT_EQ(w.host.sent, (Lines{"give 100 to 9"}));
}

} // namespace

}  // namespace pellor
