/*
 * Checks which rows ObjectMenu::Build offers for a given state of the world. Each case sets
 * attributes on the room, the player or an object, makes a selection, and lists the complete menu
 * in order, so a missing, extra or misplaced row fails. Build reads the session and writes into
 * its menu, which the tests read back as text. The last test covers a session without a player.
 */
#include "kestrin/menus/ObjectMenu.h"
#include "kestrin/menus/tests/MenuWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin {

namespace {

// rows uses the form of MenuWorld::Rows, "label|command|data", with the object's name in the
// labels and its id in the commands.
struct Case {
    const char* name;
    std::function<void(MenuWorld&)> setUp;
    const char* title;
    std::vector<std::string> rows;
};

TEST(ObjectMenuTest, RowsAndCommandsFromTheWorld)
{
    const Case cases[] = {
        {"nothing selected outside a fight", [](MenuWorld&) {}, "系统",
         {"频道设置|_settell|0", "观察此地|look|0"}},
        {"nothing selected in a fight", [](MenuWorld& w) { w.session.CurrentRoom().SetInt("is_fightroom", 1); }, "系统",
         {"逃跑|halt|0", "频道设置|_settell|0"}},
        {"a locked box in the room",
         [](MenuWorld& w) {
             // A locked box shows neither its contents nor a row for dropping into it, just the
             // command to open it.
             WorldObject* box = w.Thing(7, "木箱");
             box->SetInt("is_box", 1);
             box->SetString("is_locked", "yes");
             w.Select(7);
         },
         "木箱", {"对木箱施法|_cast|0", "打开|open 7|0"}},
        {"an open box with two things",
         [](MenuWorld& w) {
             // The coins are placed first but listed last, because a new thing goes to the head of
             // the box. The amount of 3 becomes part of the coins' label; the sword has no amount
             // and shows its bare name. Both commands name the box with "from 7".
             WorldObject* box = w.Thing(7, "木箱");
             box->SetInt("is_box", 1);
             w.Thing(9, "铜钱", box)->SetInt("amount", 3);
             w.Thing(8, "长剑", box);  // at the head of the contents
             w.Select(7);
         },
         "木箱", {"对木箱施法|_cast|0", "丢到木箱|_drop 7|0", "长剑|get 8 from 7|0", "数量3的铜钱|get 9 from 7|0"}},
        {"a fight to join",
         [](MenuWorld& w) {
             // The team's number is the last word of the join command, 0 for team_a and 1 for
             // team_b. These rows and the one for watching carry data 1, while the spell row has
             // 0.
             WorldObject* f = w.Thing(20, "比武");
             f->SetInt("is_fightroom", 1);
             f->SetString("team_a", "红队");
             f->SetString("team_b", "蓝队");
             w.Select(20);
         },
         "比武", {"对比武施法|_cast|0", "红队|join 20 0|1", "蓝队|join 20 1|1", "观战|guard 20|1"}},
        {"a person in the room outside a fight",
         [](MenuWorld& w) {
             // The plain case to compare the others with: a person with no special attributes, in
             // the room and outside a fight.
             w.Person(5, "店小二");
             w.Select(5);
         },
         "店小二",
         {"对店小二施法|_cast|0", "观察店小二|look 5|0", "和店小二谈话|ask 5|0", "拜店小二为师|apprentice 5|0",
          "给店小二物品|_give 5|0", "对店小二使用|_use 5|0", "跟随店小二|follow 5|0", "与店小二切磋|fight 5|0",
          "杀死店小二|kill 5|0", "频道设置|_settell|0", "观察此地|look|0"}},
        {"a vendor in a fight room",
         [](MenuWorld& w) {
             // Against the plain person, the rows to apprentice, follow, spar, kill and look
             // around are gone, and the row to flee has come in. Trading is offered during a fight
             // too, and it carries data 1.
             w.session.CurrentRoom().SetInt("is_fightroom", 1);
             w.Person(5, "掌柜")->SetInt("is_vendor", 1);
             w.Select(5);
         },
         "掌柜",
         {"对掌柜施法|_cast|0", "与掌柜交易|trade 5|1", "观察掌柜|look 5|0", "和掌柜谈话|ask 5|0", "给掌柜物品|_give 5|0",
          "对掌柜使用|_use 5|0", "逃跑|halt|0", "频道设置|_settell|0"}},
        {"a banker and teacher held back from grant rows",
         [](MenuWorld& w) {
             // The player has no grant here, so is_user alone brings no row to kick or locate.
             // With master set, the row to learn skills appears and the one to apprentice is
             // missing.
             WorldObject* b = w.Person(6, "钱庄老板");
             b->SetInt("is_banker", 1);
             b->SetInt("master", 1);
             b->SetInt("is_user", 1);
             w.Select(6);
         },
         "钱庄老板",
         {"对钱庄老板施法|_cast|0", "向钱庄老板请教|skill 6|0", "查看帐户|balance 6|0", "存款|deposit 6|0",
          "取款|withdraw 6|0", "贷款|loan 6|0", "观察钱庄老板|look 6|0", "和钱庄老板谈话|ask 6|0",
          "给钱庄老板物品|_give 6|0", "对钱庄老板使用|_use 6|0", "跟随钱庄老板|follow 6|0", "与钱庄老板切磋|fight 6|0",
          "杀死钱庄老板|kill 6|0", "频道设置|_settell|0", "观察此地|look|0"}},
        {"the player itself with grant 50",
         [](MenuWorld& w) {
             // exp equal to next_exp is enough for the upgrade row: 10 against 10. A grant of 50
             // adds the row for full recovery.
             w.player->SetInt("grant", 50);
             w.player->SetInt("exp", 10);
             w.player->SetInt("next_exp", 10);
             w.Select(MenuWorld::kPlayerId);
         },
         "少侠",
         {"对少侠施法|_cast|0", "练习技能|skill|0", "准备技能|_enable|0", "睡觉|sleep|0", "打坐|exercise|0",
          "设置环境参数|_set|0", "取消跟随|follow 812|0", "角色升级|upgrade|0", "放弃技能|_abandon|0",
          "观察少侠|look 812|0", "给少侠完全恢复|full 812|0", "频道设置|_settell|0", "观察此地|look|0"}},
        {"the player exercising with the extended attributes",
         [](MenuWorld& w) {
             // While exercising, the row to start becomes one to stop, with the command halt. An
             // attributeSet of 1 adds meditation. exp is 99 but next_exp was not set, and the
             // upgrade row stays away.
             w.session.attributeSet = 1;
             w.player->SetInt("exercise", 1);
             w.player->SetInt("exp", 99);
             w.Select(MenuWorld::kPlayerId);
         },
         "少侠",
         {"对少侠施法|_cast|0", "练习技能|skill|0", "准备技能|_enable|0", "睡觉|sleep|0", "终止打坐|halt|0",
          "冥思|meditate|0", "设置环境参数|_set|0", "取消跟随|follow 812|0", "放弃技能|_abandon|0",
          "观察少侠|look 812|0", "频道设置|_settell|0", "观察此地|look|0"}},
        {"a carried item with a person as the target",
         [](MenuWorld& w) {
             // The order of the two selections makes the case: the person is chosen first, then
             // SelectObject picks the pill and the person remains as the target. That is where the
             // "to 5" in the give and use rows comes from.
             w.Person(5, "店小二");
             WorldObject* pill = w.Thing(30, "药丸", w.player);
             pill->SetInt("can_use", 1);
             pill->SetInt("can_equip", 1);
             w.Select(5);
             w.session.SelectObject(30);
         },
         "药丸",
         {"对药丸施法|_cast|0", "把药丸给店小二|give 30 to 5|0", "对店小二使用药丸|use 30 to 5|0", "丢弃药丸|drop 30|0",
          "观察药丸|look 30|0", "装备药丸|wield 30|0", "使用药丸|use 30|0",
          "频道设置|_settell|0", "观察此地|look|0"}},
        {"a carried item after the player itself",
         [](MenuWorld& w) {
             // Here the earlier selection is the player, so no rows with a target appear. equipped
             // turns the wield row into unwield, and is_book adds the row to study.
             WorldObject* book = w.Thing(31, "秘籍", w.player);
             book->SetInt("is_book", 1);
             book->SetInt("equipped", 1);
             book->SetInt("can_use", 1);
             w.Select(MenuWorld::kPlayerId);
             w.session.SelectObject(31);
         },
         "秘籍",
         {"对秘籍施法|_cast|0", "丢弃秘籍|drop 31|0", "观察秘籍|look 31|0", "卸下秘籍|unwield 31|0", "使用秘籍|use 31|0",
          "研读秘籍|study 31|0", "频道设置|_settell|0", "观察此地|look|0"}},
        {"a user elsewhere who is a friend",
         [](MenuWorld& w) {
             // Person places the user in the current room, so MoveTo(nullptr) has to take it out
             // again. What remains are the rows that work at a distance. Most name the number 40,
             // but the friend row uses the text id, "remfriend 0 yuan".
             w.player->SetInt("grant", 60);
             WorldObject* u = w.Person(40, "远方客", nullptr);
             u->MoveTo(nullptr);
             u->SetInt("is_user", 1);
             u->SetInt("is_friend", 1);
             u->SetString("id", "yuan");
             w.Select(40);
         },
         "远方客",
         {"踢出远方客|kick 40|0", "远方客是谁|whois 40|0", "远方客在哪里|where 40|0", "给远方客完全恢复|full 40|0",
          "从好友名单中删除|remfriend 0 yuan|0", "频道设置|_settell|0", "观察此地|look|0"}},
        {"the player's sprite is not offered the self rows",
         [](MenuWorld& w) {
             // The player's sprite attribute holds the id 5 of the person selected. Of the rows
             // for a plain person, just the spell and look rows for it remain, along with the two
             // general ones.
             w.player->SetInt("sprite", 5);
             w.Person(5, "小灵");
             w.Select(5);
         },
         "小灵", {"对小灵施法|_cast|0", "观察小灵|look 5|0", "频道设置|_settell|0", "观察此地|look|0"}},
        {"an item on the ground that can be picked up",
         [](MenuWorld& w) {
             // can_get brings the pick-up row. The thing lies in the room and not in a box, so its
             // command has no "from" part.
             w.Thing(9, "铜钱")->SetInt("can_get", 1);
             w.Select(9);
         },
         "铜钱", {"对铜钱施法|_cast|0", "拾起铜钱|get 9|0", "观察铜钱|look 9|0", "频道设置|_settell|0", "观察此地|look|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld w;
        c.setUp(w);
        // An ASSERT leaves the whole test function, so if the menu is not built here the remaining
        // cases do not run.
        ASSERT_EQ(ObjectMenu::Build(w.session), 1);
        EXPECT_EQ(w.Title(), c.title);
        EXPECT_EQ(Joined(w.Rows()), Joined(c.rows));
        // A finished object menu carries tag 1 in every case, whatever was selected.
        EXPECT_EQ(w.session.Menu().Tag(), 1);
    }
}

TEST(ObjectMenuTest, WithoutAPlayerTheMenuIsLeftAlone)
{
    // A bare session is used because MenuWorld's constructor would set a player.
    MenuSession s;
    s.Menu().SetTitle("talk");
    s.Menu().Add("a", "b", 0);
    EXPECT_EQ(ObjectMenu::Build(s), 0);
    ASSERT_NE(s.Menu().CurrentEntries(), nullptr);
    // The entry added beforehand must still be there. Were Build to clear the menu before looking
    // for the player, the talk menu would be lost.
    EXPECT_EQ(s.Menu().CurrentEntries()->entries.size(), 1u);
}

}  // namespace

}  // namespace kestrin
