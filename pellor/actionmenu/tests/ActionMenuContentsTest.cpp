// The top-level menu for each kind of target: world state in, items out.
#include "pellor/actionmenu/tests/MenuTestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace pellor {

namespace {

using Items = std::vector<MenuWorld::Item>;

// One row of the table: setUp fills a fresh world, and the built menu must then match the title
// and the items exactly, including their order. An item is its caption, its command and its id.
struct Case {
    const char* name;
    std::function<void(MenuWorld&)> setUp;
    std::string title;
    Items items;
};

void Scene(MenuWorld& w, const std::string& name)
{
    // The name written here is what the menu takes as its title when there is no target.
    w.sceneRecord.SetText("&C=10&N=" + name);
}

// Each case sets only the fields that matter to it and leaves the rest at the test world's
// defaults. The player there has id 7 and the name 英雄, which the self cases rely on.
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // Without a target the rows carry id 0.
    cases.push_back({"no target", [](MenuWorld& w) { Scene(w, "广场"); }, "广场",
                     {{"频道设置", "_000", 0}, {"观察此地", "/look", 0}}});
    // A fight adds the flee row after the two usual ones.
    cases.push_back({"no target in a fight",
                     [](MenuWorld& w) {
                         Scene(w, "擂台");
                         w.inFight = 1;
                     },
                     "擂台",
                     {{"频道设置", "_000", 0}, {"观察此地", "/look", 0}, {"逃跑", "/flee", 0}}});
    // With no scene text the title is empty, but both rows are still offered.
    cases.push_back({"no target before any scene", [](MenuWorld&) {}, "",
                     {{"频道设置", "_000", 0}, {"观察此地", "/look", 0}}});
    const Items self = {{"对英雄施法", "_cast", 7},    {"练习技能", "_practice", 7}, {"准备技能", "_enable", 7},
                        {"睡觉", "/sleep", 7},        {"打坐", "/exercise", 7},     {"设置环境参数", "_set", 7},
                        {"取消跟随", "/follow", 7},   {"放弃技能", "_abandon ", 7}, {"观察英雄", "/look", 7}};
    // Three things answer to id 7 here, and the player must win over both objects. Experience
    // equal to NextExperience also pins the boundary: 100 against 100 gives no upgrade row.
    cases.push_back({"self, even when a carried and a scene object share the id",
                     [](MenuWorld& w) {
                         w.targetId = 7;
                         w.AddCarried(7, "刀");
                         w.AddScene(7, "某人");
                         w.player.Experience = 100;
                         w.player.NextExperience = 100;
                     },
                     "英雄", self});
    // One point more, 101 against 100, brings the upgrade row, placed before the row for giving up
    // a skill. Exercising swaps "/exercise" for "/halt" in the same position.
    cases.push_back({"self exercising and ready to upgrade",
                     [](MenuWorld& w) {
                         w.targetId = 7;
                         w.player.Exercising = true;
                         w.player.Experience = 101;
                         w.player.NextExperience = 100;
                     },
                     "英雄",
                     {{"对英雄施法", "_cast", 7}, {"练习技能", "_practice", 7}, {"准备技能", "_enable", 7},
                      {"睡觉", "/sleep", 7}, {"终止打坐", "/halt", 7}, {"设置环境参数", "_set", 7},
                      {"取消跟随", "/follow", 7}, {"角色升级", "/upgrade", 7}, {"放弃技能", "_abandon ", 7},
                      {"观察英雄", "/look", 7}}});
    // An amount of 1 drops with the plain "/drop" command. CanEquip together with a nonzero
    // EquipSlot gives "/unwield", and the book and use flags each add a row of their own.
    cases.push_back({"carried single, worn, a book, usable",
                     [](MenuWorld& w) {
                         w.targetId = 30;
                         GameObject& o = w.AddCarried(30, "剑", 1);
                         o.CanEquip = true;
                         o.EquipSlot = 3;
                         o.IsBook = true;
                         o.CanUse = true;
                     },
                     "剑",
                     {{"对剑施法", "_cast", 30}, {"丢弃剑", "/drop", 30}, {"观察剑", "/look", 30},
                      {"研读剑", "/study", 30}, {"卸下剑", "/unwield", 30}, {"使用剑", "/use", 30}}});
    // From an amount of 2 the drop row becomes a template that asks how many. For id 31 and an
    // answer of 1, RunValueTemplate would send "drop 31 12 12 to 0 1". With no slot set, the equip
    // row is "/wield".
    cases.push_back({"carried pile, not worn",
                     [](MenuWorld& w) {
                         w.targetId = 31;
                         w.AddCarried(31, "药", 2).CanEquip = true;
                     },
                     "药",
                     {{"对药施法", "_cast", 31}, {"丢弃药", "$1drop $1 12 12 to 0 $2", 31}, {"观察药", "/look", 31},
                      {"装备药", "/wield", 31}}});
    // A slot alone is not enough: without CanEquip there is neither a wield nor an unwield row.
    cases.push_back({"carried without CanEquip",
                     [](MenuWorld& w) {
                         w.targetId = 32;
                         w.AddCarried(32, "石", 1).EquipSlot = 3;
                     },
                     "石", {{"对石施法", "_cast", 32}, {"丢弃石", "/drop", 32}, {"观察石", "/look", 32}}});
    // Contents are the scene objects whose HolderId is the box's id, so 52, held by 1, stays out.
    // A content row carries the id of the thing itself, not the box. The single object is fetched
    // with a "$0" template and the pile of three with a "$1" template that asks for a count.
    cases.push_back({"open container lists what it holds in scene order",
                     [](MenuWorld& w) {
                         w.targetId = 50;
                         GameObject& box = w.AddScene(50, "箱子");
                         box.ValueI = 1;
                         box.IsBox = true;
                         w.AddScene(51, "金").HolderId = 50;
                         w.AddScene(52, "石").HolderId = 1;
                         GameObject& pile = w.AddScene(53, "银");
                         pile.HolderId = 50;
                         pile.Amount = 3;
                     },
                     "箱子",
                     {{"对箱子施法", "_cast", 50}, {"丢到箱子", "_drop", 50}, {"金", "$0get 51 from 50", 51},
                      {"数量3的银", "$1get 53 from 50 $2", 53}}});
    // Any lock text hides the drop row and the contents; opening the box and using something on it
    // are offered instead.
    cases.push_back({"locked container",
                     [](MenuWorld& w) {
                         w.targetId = 50;
                         GameObject& box = w.AddScene(50, "箱子");
                         box.ValueI = 1;
                         box.IsBox = true;
                         box.LockText = "锁";
                     },
                     "箱子", {{"对箱子施法", "_cast", 50}, {"打开", "/open", 50}, {"对箱子使用", "_use", 50}}});
    // Text names only one side, so the other caption is empty, yet its "/join 1" row must remain
    // to keep both sides selectable.
    cases.push_back({"fight object shows its sides, a missing key empty",
                     [](MenuWorld& w) {
                         w.targetId = 60;
                         GameObject& f = w.AddScene(60, "比武");
                         f.ValueI = 2;
                         f.IsFight = true;
                         f.Text = "&C=17&TA=红方";
                     },
                     "比武",
                     {{"对比武施法", "_cast", 60}, {"红方", "/join 0", 60}, {"", "/join 1", 60}, {"观战", "/guard", 60}}});
    // The short list for a plain object: the rows for talking, giving and fighting do not appear.
    cases.push_back({"other thing that can be taken",
                     [](MenuWorld& w) {
                         w.targetId = 61;
                         GameObject& t = w.AddScene(61, "石");
                         t.ValueI = 1;
                         t.CanGet = true;
                     },
                     "石", {{"对石施法", "_cast", 61}, {"拾起石", "/get", 61}, {"观察石", "/look", 61}}});
    // All three roles on one target show how their rows combine and in what order. The deposit,
    // withdraw and loan templates matter to the letter: RunValueTemplate compares them, less the
    // leading "$1", to decide what 全部 means, so a change of wording has to be made in both places.
    cases.push_back({"vendor, banker and master",
                     [](MenuWorld& w) {
                         w.targetId = 42;
                         GameObject& n = w.AddScene(42, "掌柜");
                         n.IsVendor = n.IsBanker = n.IsMaster = true;
                     },
                     "掌柜",
                     {{"对掌柜施法", "_cast", 42},     {"向掌柜买东西", "/list 0", 42},  {"向掌柜出售", "_sell", 42},
                      {"查看帐户", "/balance", 42},   {"存款", "$1deposit $1 $2", 42}, {"取款", "$1withdraw $1 $2", 42},
                      {"贷款", "$1loan $1 $2", 42},    {"向掌柜请教", "/skill", 42},    {"观察掌柜", "/look", 42},
                      {"和掌柜谈话", "/ask", 42},      {"拜掌柜为师", "/apprentice", 42}, {"给掌柜物品", "_give", 42},
                      {"对掌柜使用", "_use", 42},      {"跟随掌柜", "/follow", 42},     {"与掌柜切磋", "/fight", 42},
                      {"杀死掌柜", "/kill", 42}}});
    // ValueU marks the target as a player here. The vendor and banker flags are set on purpose to
    // show that they add no rows, and the Disable text is what brings in the "/get" row.
    cases.push_back({"a player never trades, banks or takes pupils; a fainted one can be picked up",
                     [](MenuWorld& w) {
                         w.targetId = 44;
                         GameObject& p = w.AddScene(44, "路人");
                         p.ValueU = 1;
                         p.IsVendor = p.IsBanker = true;
                         p.Disable = "昏迷";
                     },
                     "路人",
                     {{"对路人施法", "_cast", 44}, {"拾起路人", "/get", 44}, {"观察路人", "/look", 44},
                      {"和路人谈话", "/ask", 44}, {"给路人物品", "_give", 44}, {"对路人使用", "_use", 44},
                      {"跟随路人", "/follow", 44}, {"与路人切磋", "/fight", 44}, {"杀死路人", "/kill", 44}}});
    return cases;
}

TEST(ActionMenuContents, EachKindOfTarget)
{
    for (const Case& c : Cases()) {
        // Names the failing case in the output, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        // A new world for each case, so that no object, target or call count carries over.
        MenuWorld w;
        c.setUp(w);
        // Both flags start out true so that the checks below prove that BuildForTarget clears
        // them.
        w.menu.SubmenuOpen_ = true;
        w.menu.SellMenuOpen_ = true;
        w.menu.BuildForTarget();
        EXPECT_EQ(w.menu.MenuTitle, c.title);
        EXPECT_EQ(w.Items(), c.items);
        EXPECT_FALSE(w.menu.SubmenuOpen_);
        EXPECT_FALSE(w.menu.SellMenuOpen_);
        // Top-level rows have no sort keys, so they stay in the order they were added.
        EXPECT_TRUE(w.menu.SortKeys.empty());
        // One build must lay out and redraw the window exactly once, not once per row.
        EXPECT_EQ(w.view->layouts, 1);
        EXPECT_EQ(w.view->redraws, 1);
    }
}

// An id that is neither the player nor any object clears the rows but leaves the title and the
// hover index untouched.
TEST(ActionMenuContents, AnUnknownTargetLeavesAnEmptyListUnderThePreviousTitle)
{
    MenuWorld w;
    w.menu.SetTitle("旧标题");
    w.menu.AddItem("a", 1, "/a", "");
    // A value other than the usual start, so that a reset during the build would show.
    w.menu.HoverIndex = 2;
    w.targetId = 999;
    w.menu.BuildForTarget();
    EXPECT_EQ(w.menu.MenuTitle, "旧标题");
    EXPECT_TRUE(w.Items().empty());
    EXPECT_EQ(w.menu.HoverIndex, 2);
}

} // namespace

}  // namespace pellor
