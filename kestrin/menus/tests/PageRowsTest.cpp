/*
 * Checks the text rows that PageRows builds for scene, fight, person, skill, item and vendor
 * pages, along with its bar and page arithmetic. The row tests fill a MenuWorld session, or a
 * ValueTree for the vendor page, by setting named values, call one PageRows function and compare
 * its rows with literal text. Texts turns each row into one string, so that text, item number and
 * key are checked together. Objects go into a world in a known order, because the expected lists
 * depend on that order.
 */
#include "kestrin/menus/PageRows.h"
#include "kestrin/menus/tests/MenuWorld.h"
#include "kestrin/session/model/EquipSlotName.h"
#include "kestrin/session/model/RoomExit.h"
#include "kestrin/session/model/Skill.h"
#include "kestrin/session/model/SkillSpell.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin {

namespace {

// Joins each row as text|item and adds |key only when the key is set. A row for object 9 without a
// key reads "石头|9", while a skill row ends in "|0|sword", so a key that turns up or goes missing
// changes the string.
std::vector<std::string> Texts(const PageRows::Rows& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.text + "|" + std::to_string(r.item) + (r.key.empty() ? "" : "|" + r.key));
    return out;
}

// The 46-dash rule under most titles; the person page and the item list use rules of other
// lengths, written out where they are expected.
const std::string kRule(46, '-');

TEST(PageRowsTest, SceneListRowsForPersonsAndThings)
{
    MenuWorld w;
    w.session.CurrentRoom().SetString("name", "村口");
    WorldObject* guard = w.Person(5, "守卫");
    guard->SetString("title", "城门");
    guard->SetString("id", "shou wei");
    guard->SetInt("idle", 1);
    WorldObject* lost = w.Person(6, "路人");
    lost->SetString("id", "lu ren");
    lost->SetInt("net_dead", 1);
    // This person is both disconnected and idle. The expected row shows only the disconnected
    // mark, so net_dead takes precedence over idle.
    lost->SetInt("idle", 1);
    w.Thing(7, "宝箱")->SetInt("is_box", 1);
    w.session.FindObject(7)->SetString("is_locked", "锁着");
    // The box gets an id, yet its expected row shows the lock text in place of "(box)". The coins
    // below do show their id, after a count taken from amount.
    w.session.FindObject(7)->SetString("id", "box");
    WorldObject* coins = w.Thing(9, "铜钱");
    coins->SetInt("amount", 3);
    coins->SetString("id", "coin");
    // Contents are newest first.
    EXPECT_EQ(Joined(Texts(PageRows::SceneList(w.session.CurrentRoom(), w.player))),
              Joined({"场景：村口 (双击出菜单)|-1", kRule + "|-1", "数量3的铜钱(coin)|9", "宝箱 <锁着>|7",
                      "路人(lu ren)<断线中>|6", "城门 守卫(shou wei)<发呆中>|5", "少侠(mou ren)|812"}));
}

TEST(PageRowsTest, FightListHasThreeBlocks)
{
    MenuWorld w;
    Room& room = w.session.CurrentRoom();
    room.SetInt("is_fightroom", 1);
    room.SetString("name", "擂台");
    // The player's team decides which block comes first: team 0 is the player's own, team 1 the
    // opponent's. Persons of team -1 go under the last heading together with things.
    w.player->SetInt("team", 0);
    w.player->SetInt("status", 1);
    w.player->SetInt("ap", 5);
    w.player->SetInt("mp", 30);
    WorldObject* foe = w.Person(5, "敌人");
    foe->SetInt("team", 1);
    foe->SetInt("status", 2);
    // The foe has no mp value, so its column is expected to read 未知 instead of a number. The
    // player's mp of 30 is printed as it is.
    foe->SetInt("ap", 7);
    w.Person(6, "看客")->SetInt("team", -1);
    w.Person(7, "隐者")->SetInt("team", -1);
    // Two persons must be missing from the result: this one because is_hiden is set, and the next
    // because team 2 belongs to neither of the two team blocks.
    w.session.FindObject(7)->SetInt("is_hiden", 1);
    w.Person(8, "外人")->SetInt("team", 2);
    w.Thing(9, "石头");
    // The four rows that open a block: a blank, a rule, the heading and a second rule. All carry
    // item 0, unlike the title row, which carries -1.
    const auto block = [&](const char* header) {
        return std::vector<std::string>{" |0", kRule + "|0", std::string(header) + "|0", kRule + "|0"};
    };
    std::vector<std::string> expected{"战斗场景：擂台 (双击此处逃跑)|-1"};
    for (const auto& r : block("战队 0      ：状态   AP   MP"))
        expected.push_back(r);
    expected.push_back("少侠           1    5    30   |812");
    for (const auto& r : block("战队 1      ：状态   AP   MP"))
        expected.push_back(r);
    expected.push_back("敌人           2    7    未知|5");
    for (const auto& r : block("其他："))
        expected.push_back(r);
    expected.push_back("石头|9");
    expected.push_back("看客|6");
    EXPECT_EQ(Joined(Texts(PageRows::SceneList(room, w.player))), Joined(expected));
}

TEST(PageRowsTest, PersonPageFromThePlayersValues)
{
    MenuWorld w;
    Character* p = w.player;
    p->SetString("rank", "普通百姓");
    p->SetString("title", "");
    p->SetString("id", "shao xia");
    p->SetInt("meditate", 1);  // not shown here
    p->SetInt("age", 18);
    p->SetInt("level", 3);
    p->SetInt("hp", 50);
    p->SetInt("eff_hp", 80);
    p->SetInt("max_hp", 100);
    p->SetInt("att", 10);
    p->SetInt("dam", 2);
    p->SetInt("def", 8);
    p->SetInt("arm", 1);
    // The last row adds both counts for its total: 4 from mks plus 1 from pks gives 5 killed, with
    // the 1 repeated in brackets as players.
    p->SetInt("mks", 4);
    p->SetInt("pks", 1);
    const auto rows = Texts(PageRows::PersonPage(*p));
    // Asserted rather than expected, because the checks below index up to row 21 and would read
    // past the end of a shorter list.
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(rows[0], "普通百姓 少侠(shao xia) |0");
    EXPECT_EQ(rows[2], "年龄：18 等级：3 |0");
    EXPECT_EQ(rows[6], "|0");
    EXPECT_EQ(rows[9], "HP: 50 / 80(100)|0");
    EXPECT_EQ(rows[12], std::string(74, '-') + "|0");
    EXPECT_EQ(rows[15], "攻击：10(+2)      防御：8(+1)|0");
    EXPECT_EQ(rows[21], "到目前为止共计杀了5个人(其中1个玩家)|0");
}

TEST(PageRowsTest, SkillListInBothModes)
{
    MenuWorld w;
    Character* p = w.player;
    // SkillList reports through this flag that it asked for a missing description. It has to stay
    // false while each listed skill has download set, which is checked before the dodge skill is
    // added.
    bool requested = false;
    EXPECT_EQ(Joined(Texts(PageRows::SkillList(w.session, *p, false, &requested))),
              Joined({"技能信息|0", kRule + "|0", "你现在没有任何技能！|0"}));
    Skill* sword = w.session.GetSkill("sword", false);
    sword->SetString("name", "基本剑法");
    sword->SetInt("download", 1);
    Skill* taiji = w.session.GetSkill("taiji", false);
    taiji->SetString("name", "太极剑");
    taiji->SetInt("download", 1);
    taiji->GetOrAddSpell("chan")->name = "缠字诀";
    p->SetSkillLevel("sword", 30);
    p->SetSkillLevel("taiji", 5);
    // Mapping sword to taiji puts the □ mark on the taiji row. It is also the only mapping here
    // when the spell list below shows the taiji spell.
    p->SetSkillMap("sword", "taiji");
    // The number after the slash is the learned value: 44 for taiji. Nothing is set for sword, and
    // its row shows 1.
    p->SetLearned("taiji", 44);
    EXPECT_EQ(Joined(Texts(PageRows::SkillList(w.session, *p, false, &requested))),
              Joined({"技能信息|0", kRule + "|0", "  基本剑法(sword)              30/1|0|sword",
                      "□太极剑(taiji)                 5/44|0|taiji"}));
    EXPECT_FALSE(requested);
    EXPECT_EQ(Joined(Texts(PageRows::SkillList(w.session, *p, true, &requested))),
              Joined({"法术信息|0", kRule + "|0", "太极剑之缠字诀|0|taiji chan"}));
    // A skill without its description is listed and asked for.
    p->SetSkillLevel("dodge", 1);
    PageRows::SkillList(w.session, *p, false, &requested);
    EXPECT_TRUE(requested);
}

TEST(PageRowsTest, ItemsExitsAndTradeInventory)
{
    MenuWorld w;
    Character* p = w.player;
    EXPECT_TRUE(PageRows::ItemList(*p).empty());  // no load limit yet
    p->SetInt("encumb", 1);
    // With a limit above zero the list appears, headed by the load in whole percent: 1 of 3 gives
    // 33.
    p->SetInt("max_encumb", 3);
    WorldObject* sword = w.Thing(8, "长剑", p);
    sword->SetInt("equipped", 1);
    w.Thing(9, "铜钱", p)->SetInt("amount", 2);
    // A 260-byte name is longer than the row limit, so 254 bytes remain. The thing is equipped as
    // well, but its slot text would come after the name and is cut off with it.
    w.Thing(10, std::string(260, 'x').c_str(), p)->SetInt("equipped", 1);
    const std::string slot = std::string("(") + EquipSlotName(1) + ")";
    EXPECT_EQ(Joined(Texts(PageRows::ItemList(*p))),
              Joined({"少侠携带：(33%)|0", "------------------------------------|0", std::string(254, 'x') + "|10",
                      "数量2的铜钱|9", "长剑" + slot + "|8"}));
    const auto trade = Texts(PageRows::TradeInventory(*p));
    // Two heading rows and three things make five, newest first, so the sword, added first, is at
    // index 4.
    ASSERT_EQ(trade.size(), 5u);
    EXPECT_EQ(trade[0], "少侠的物品栏：|0");
    EXPECT_EQ(trade[4], "长剑" + slot + "|8");

    // A name cut at the limit never ends inside a character.
    WorldObject* wide = w.Thing(11, (std::string(253, 'y') + "剑").c_str(), p);
    EXPECT_EQ(PageRows::CarriedRow(*wide), std::string(253, 'y'));
}

TEST(PageRowsTest, BarsAreHeldInsideTheirRange)
{
    struct Case {
        int32_t value, maximum;
        int edge;
    };
    // The range is 0 to 100, so each edge reads as a percentage. Values outside it stop at the
    // ends: 150 gives 100 and -20 gives 0. A maximum of 0 counts as full. In the last case
    // 2000000000 times 100 does not fit in 32 bits, so the product needs a wider type.
    for (const Case& c : {Case{50, 100, 50}, Case{80, 100, 80}, Case{150, 100, 100}, Case{-20, 100, 0}, Case{5, 0, 100},
                          Case{2000000000, 2000000000, 100}}) {
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.maximum));
        EXPECT_EQ(PageRows::BarEdge(0, 100, c.value, c.maximum), c.edge);
    }
}

TEST(PageRowsTest, VendorTablePagesAndColumns)
{
    ValueTree t;
    t.SetString("table", "vendor");
    t.SetInt("total", 37);
    ValueTree row;
    row.SetString("good", "101");
    row.SetString("name", "包子");
    row.SetString("value", "5");
    row.SetString("amount", "9");
    // Row keys are numbers padded with blanks to three characters. The row object is then reused:
    // only good and name change, so the second row keeps price 5 and amount 9.
    t.SetChild("  0", row);
    row.SetString("good", "102");
    row.SetString("name", "馒头");
    t.SetChild("  1", row);
    PageRows::VendorTable v = PageRows::Vendor(t, 0);
    ASSERT_TRUE(v.known);
    // The fourth heading shows pages counted from one, while the page argument and LastPage count
    // from zero: 37 entries give last page 3, shown as 4 pages.
    EXPECT_EQ(v.headings, (std::vector<std::string>{"名称", "价格", "数量", "第1/4页"}));
    EXPECT_EQ(v.ids, (std::vector<int32_t>{101, 102}));
    EXPECT_EQ(v.cells[1], (std::vector<std::string>{"馒头", "5", "9"}));
    t.SetString("table", "other");
    EXPECT_FALSE(PageRows::Vendor(t, 0).known);

    struct Case {
        int32_t total, page, last;
    };
    // An exact multiple of ten opens no further page: 10 entries end on page 0 and 20 on page 1,
    // while 12 need page 1. An empty list still has page 0. For 253 entries the expected 24 is
    // below the 25 that (253 - 1) / 10 would give.
    for (const Case& c : {Case{37, 0, 3}, Case{253, 12, 24}, Case{10, 0, 0}, Case{12, 0, 1}, Case{0, 0, 0}, Case{20, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.total) + " on page " + std::to_string(c.page));
        EXPECT_EQ(PageRows::LastPage(c.total, c.page), c.last);
    }
}

}  // namespace

}  // namespace kestrin
