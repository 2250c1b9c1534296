// The submenus built from the own skills and spells.
#include "pellor/actionmenu/tests/MenuTestWorld.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

using Items = std::vector<MenuWorld::Item>;

// Target kind and use condition work as bits here: 1 is self or outside a fight, 2 is others or in
// a fight, 3 is both. For oneself in a fight, 回春 (1, 1) fails on its use, 火球 (2, 1) fails on its
// target, and 战时自疗 (1, 2) passes.
TEST(ActionMenuSkills, SpellsOfferedByTargetAndFight)
{
    struct Case {
        const char* name;
        int64_t target;
        int inFight;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
            {"self outside a fight", 7, 0, {"回春", "两用"}},
            {"self in a fight", 7, 1, {"两用", "战时自疗"}},
            {"another outside a fight", 42, 0, {"火球", "两用"}},
            {"a carried object", 30, 0, {"火球", "两用"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld w;
        w.AddScene(42, "强盗");
        w.AddCarried(30, "符");
        // Without Castable no spell would be offered, however well its target and fight fit.
        w.AddSkill("spells", "法术").Castable = true;
        w.AddSpell("spells", "heal", "回春", 1, 1);     // self only
        w.AddSpell("spells", "fire", "火球", 2, 1);     // others only
        w.AddSpell("spells", "both", "两用", 3, 3);     // anyone, any time
        w.AddSpell("spells", "fheal", "战时自疗", 1, 2); // self, in a fight
        w.targetId = c.target;
        w.inFight = c.inFight;
        w.menu.AddItem("施法", c.target, "_cast", "");
        EXPECT_EQ(w.menu.RunItem(0), 1);
        std::vector<std::string> offered;
        for (const auto& item : w.Items()) {
            offered.push_back(item.text);
            EXPECT_EQ(item.id, c.target);
        }
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(w.menu.SubmenuOpen_);
    }
}

// A cast line names the skill's MappedSkill when there is one, else the skill itself: force gives
// "/cast taiji-shengong jing", spells gives "/cast spells fire". The other two spells drop out,
// one because its skill can't cast and one because no skill record has its id.
TEST(ActionMenuSkills, CastCommandsPreferTheMappedSkill)
{
    MenuWorld w;
    w.AddScene(42, "强盗");
    // The reference points into player.Skills, so its fields are filled before the next AddSkill,
    // whose push_back may move the records.
    SkillRecord& mapped = w.AddSkill("force", "内功");
    mapped.Castable = true;
    mapped.MappedSkill = "taiji-shengong";
    w.AddSkill("spells", "法术").Castable = true;
    w.AddSkill("plain", "凡功"); // neither mapped nor castable
    w.AddSpell("force", "jing", "震", 3, 3);
    w.AddSpell("spells", "fire", "火球", 3, 3);
    w.AddSpell("plain", "x", "无用", 3, 3);
    w.AddSpell("missing", "y", "无主", 3, 3);
    w.targetId = 42;
    w.menu.AddItem("施法", 42, "_cast", "");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "对强盗施法");
    EXPECT_EQ(w.Items(), (Items{{"震", "/cast taiji-shengong jing", 42}, {"火球", "/cast spells fire", 42}}));
    // A cast stays in the list.
    EXPECT_EQ(w.menu.RunItem(1), 1);
    EXPECT_EQ(w.host.executed, (std::vector<std::string>{"/cast spells fire"}));
    EXPECT_EQ(w.menu.MenuTitle, "对强盗施法");
}

// The three failures end differently: an unknown target returns 0 and keeps the menu; no spells at
// all returns 1 and keeps it; a usable spell without a caster returns 1 and rebuilds the top
// level.
TEST(ActionMenuSkills, CastWithoutTargetSpellsOrCasters)
{
    MenuWorld w;
    w.targetId = 999;
    w.menu.SetTitle("原样");
    w.menu.AddItem("施法", 999, "_cast", "");
    EXPECT_EQ(w.menu.RunItem(0), 0);
    EXPECT_EQ(w.Items().size(), 1u);

    w.targetId = 7; // no spells at all
    EXPECT_EQ(w.menu.RunItem(0), 1);
    // The item still carries 999, yet the run went by targetId, now 7.
    EXPECT_EQ(w.Items(), (Items{{"施法", "_cast", 999}}));

    w.AddSkill("plain", "凡功");
    w.AddSpell("plain", "x", "无用", 3, 3); // usable, but nothing casts it
    EXPECT_EQ(w.menu.RunItem(0), 1);
    EXPECT_EQ(w.menu.MenuTitle, "英雄"); // back at the own top-level menu
}

// A mapped skill gets the □ mark and a command naming MappedSkill, not its own id; an unmapped one
// gets blanks and an empty command. The numbers are right-aligned, so 120 follows eight blanks and
// 5 follows ten.
TEST(ActionMenuSkills, PracticeLines)
{
    MenuWorld w;
    SkillRecord& sword = w.AddSkill("sword", "剑法");
    sword.HasMapped = true;
    sword.MappedSkill = "taiji-jian";
    sword.Level = 120;
    sword.Points = 35;
    w.AddSkill("dodge", "轻功").Level = 5;
    w.menu.AddItem("练习技能", 7, "_practice", "");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "练习技能");
    EXPECT_EQ(w.Items(), (Items{{"□剑法        120级    35点", "/practice taiji-jian", 7},
                                {"  轻功          5级     0点", "", 7}}));
    w.menu.RunItem(0);
    EXPECT_EQ(w.host.executed, (std::vector<std::string>{"/practice taiji-jian"}));
    EXPECT_TRUE(w.menu.SubmenuOpen_);
    w.menu.RunItem(1); // empty command: back to the top
    EXPECT_FALSE(w.menu.SubmenuOpen_);
}

// unarmed served by changquan; sword base castable; hand valid-enabled.
struct Skills : MenuWorld {
    // ValidEnable is a comma list of the basic skills a skill can serve, and MappedTo names the
    // one now serving. So changquan can serve unarmed and leg, luohan only unarmed.
    Skills()
    {
        AddSkill("sword", "基本剑法").Castable = true;
        SkillRecord& unarmed = AddSkill("unarmed", "基本拳脚");
        unarmed.MappedTo = "changquan";
        AddSkill("changquan", "长拳").ValidEnable = "unarmed,leg";
        AddSkill("luohan", "罗汉拳").ValidEnable = "unarmed";
        AddSkill("hand", "基本手法").ValidEnable = "x";
        SkillRecord& force = AddSkill("force", "基本内功");
        force.Known = true;
        force.MappedTo = "gone";
        AddSkill("dodge", "基本轻功");
    }
};

// The right side shows the serving skill's name, nothing when its record is missing (force points
// to "gone"), or 无 when MappedTo is empty; *) marks the known force. The castable sword and hand,
// which has a ValidEnable, do not appear.
TEST(ActionMenuSkills, TheEnableListFollowsTheTableOrder)
{
    Skills w;
    w.menu.AddItem("准备技能", 7, "_enable", "");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "准备技能");
    EXPECT_EQ(w.Items(), (Items{{"   基本拳脚      => 长拳", "_enable unarmed", 7},
                                {" *)基本内功      => ", "_enable force", 7},
                                {"   基本轻功      => 无", "_enable dodge", 7}}));
}

// The list offers to drop the serving skill, then to combine it, then to swap in another skill
// whose ValidEnable holds the basic one. For unarmed, changquan already serves, so only luohan is
// a swap. Known turns the combine row into one that undoes combinations, and sword gets no combine
// row.
TEST(ActionMenuSkills, EnableChoicesForOneBasicSkill)
{
    struct Case {
        const char* name;
        std::function<void(Skills&)> change;
        std::string key;
        std::string title;
        Items items;
    };
    const Case cases[] = {
            {"served, not known, a combination skill", nullptr, "_enable unarmed", "基本拳脚",
             {{"撤销长拳", "/enable unarmed none", 7}, {"组合长拳", "/prepare changquan", 7},
              {"准备罗汉拳", "/enable unarmed luohan", 7}, {"返回上级菜单", "", 7}}},
            {"served and known", [](Skills& w) { w.player.FindSkillById("unarmed")->Known = true; },
             "_enable unarmed", "基本拳脚",
             {{"撤销长拳", "/enable unarmed none", 7}, {"撤销全部组合", "/prepare none", 7},
              {"准备罗汉拳", "/enable unarmed luohan", 7}, {"返回上级菜单", "", 7}}},
            {"not a combination skill",
             [](Skills& w) {
                 w.player.FindSkillById("sword")->MappedTo = "taiji";
                 w.AddSkill("taiji", "太极剑").ValidEnable = "sword";
             },
             "_enable sword", "基本剑法", {{"撤销太极剑", "/enable sword none", 7}, {"返回上级菜单", "", 7}}},
            {"a basic skill the player lacks", nullptr, "_enable whip", "原样", {{"返回上级菜单", "", 7}}},
            {"an id with a list separator is refused", [](Skills& w) { w.AddSkill("a;b", "坏").ValidEnable = "a;b"; },
             "_enable a;b", "原样", {{"返回上级菜单", "", 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skills w;
        if (c.change)
            c.change(w);
        w.menu.SetTitle("原样");
        w.menu.AddItem("x", 7, c.key, "");
        w.menu.RunItem(0);
        EXPECT_EQ(w.menu.MenuTitle, c.title);
        EXPECT_EQ(w.Items(), c.items);
    }
}

// Abandoning takes three steps: "_abandon " with nothing after the blank lists the skills,
// "_abandon unarmed" asks, and only "/abandon unarmed" from that question is executed.
TEST(ActionMenuSkills, AbandonAsksFirst)
{
    Skills w;
    w.AddSkill("evil{x}", "邪功");
    w.menu.AddItem("放弃技能", 7, "_abandon ", "");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "放弃技能");
    ASSERT_EQ(w.Items().size(), 7u); // every skill but the one whose id would be run as an expression
    EXPECT_EQ(w.Items()[1], (MenuWorld::Item{"放弃基本拳脚", "_abandon unarmed", 7}));
    w.menu.RunItem(1);
    EXPECT_EQ(w.menu.MenuTitle, "放弃基本拳脚");
    EXPECT_EQ(w.Items(), (Items{{"确信放弃", "/abandon unarmed", 7}, {"不想放弃", "", 7}}));
    w.menu.RunItem(0);
    EXPECT_EQ(w.host.executed, (std::vector<std::string>{"/abandon unarmed"}));
    EXPECT_FALSE(w.menu.SubmenuOpen_);

    w.menu.ClearItems();
    // No record has this id, so the title falls back to the id itself.
    w.menu.AddItem("x", 7, "_abandon zzz", "");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "放弃zzz");
}

// The ids would become part of a command line, where "/practice x;!exit" could be read as two
// commands, so their rows are left out. Practice then opens an empty list, while cast goes back to
// the top.
TEST(ActionMenuSkills, ServerIdsWithCommandSyntaxGiveNoItems)
{
    MenuWorld w;
    SkillRecord& s = w.AddSkill("sword", "剑法");
    s.HasMapped = true;
    s.MappedSkill = "x;!exit";
    s.Castable = true;
    w.AddSpell("sword", "[a]", "坏招", 3, 3);
    w.menu.AddItem("练习技能", 7, "_practice", "");
    w.menu.RunItem(0);
    EXPECT_TRUE(w.Items().empty());
    w.targetId = 7;
    w.menu.AddItem("施法", 7, "_cast", "");
    w.menu.RunItem(0);
    EXPECT_EQ(w.menu.MenuTitle, "英雄"); // nothing castable: the top level
    EXPECT_TRUE(w.host.executed.empty());
}

} // namespace

}  // namespace pellor
