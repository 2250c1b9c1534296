/*
 * Checks the menus that SubMenus builds from a command word, a character, a skill or a spell. Each
 * test prepares a MenuWorld, calls one Build method and reads the result back from the session's
 * menu: rows as caption|command|number, a tag, and an optional extra title and text. The host in
 * the world records what was shown, so a test can also tell that nothing was. The command menus
 * run from one table, with a new world for each case.
 */
#include "kestrin/menus/SubMenus.h"
#include "kestrin/menus/tests/MenuWorld.h"
#include "kestrin/session/model/Skill.h"
#include "kestrin/session/model/SkillSpell.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin {

namespace {

// Adds a skill whose description counts as present, since download is set. validEnable lists,
// separated by blanks, the kinds the skill can serve; left empty, it marks a basic kind such as
// sword.
Skill* NamedSkill(MenuWorld& w, const char* key, const char* name, const char* validEnable = "")
{
    Skill* s = w.session.GetSkill(key, false);
    s->SetString("name", name);
    s->SetInt("download", 1);
    s->SetString("valid_enable", validEnable);
    return s;
}

// The tests fix what the two numbers do. When: 1 lists a spell outside a fight, 2 and 3 inside
// one, and 0 in neither case. Target: 1 is for oneself, 2 for another, and 0 does not keep a spell
// from being cast on another.
void AddSpell(Skill* s, const char* key, const char* name, int32_t when, int32_t target)
{
    SkillSpell* sp = s->GetOrAddSpell(key);
    sp->name = name;
    sp->value5 = when;
    sp->value6 = target;
}

// The player knows basic unarmed and sword, and two special skills for them.
void Skilled(MenuWorld& w)
{
    Character* p = w.player;
    NamedSkill(w, "unarmed", "基本拳脚");
    NamedSkill(w, "sword", "基本剑法");
    NamedSkill(w, "changquan", "长拳", "unarmed");
    NamedSkill(w, "taiji-jian", "太极剑", "sword parry");
    p->SetSkillLevel("unarmed", 20);
    p->SetSkillLevel("sword", 30);
    p->SetSkillLevel("changquan", 40);
    p->SetSkillLevel("taiji-jian", 50);
    p->SetSkillMap("unarmed", "changquan");
    p->SetSkillMap("sword", "taiji-jian");
    // Has to follow SetSkillMap, as it copies the mapping of that moment. Unarmed thus has the
    // same skill mapped and prepared, which the enable cases rely on.
    p->CopyToPrepared("unarmed");
    // Only this skill gets a learned value. The others show 1 in the lists and tips below.
    p->SetLearned("changquan", 120);
}

// One command with the rows it must give. An empty extraTitle means that no extra text may be
// present, not that it goes unchecked.
struct Case {
    const char* name;
    std::function<void(MenuWorld&)> setUp;
    const char* command;
    std::vector<std::string> rows;
    const char* extraTitle = "";
    const char* extraText = "";
};

TEST(SubMenusTest, EachWordGivesItsRows)
{
    // In the first rows (*) marks a kind that also has a prepared skill: unarmed has one and sword
    // has none. The detail menu therefore offers to undo the combination for unarmed only.
    const Case cases[] = {
        {"enable lists kinds with a level", Skilled, "_enable",
         {"(*)基本拳脚      => 长拳|_enable2 unarmed|0", "   基本剑法      => 太极剑|_enable2 sword|0"}},
        {"enable2 unarmed with the skill also prepared", Skilled, "_enable2 unarmed",
         {"撤消长拳|enable 0 unarmed none|0", "撤消空手技组合|prepare 0 none|0", "返回上级菜单|_enable3|1"}},
        {"enable2 sword offers no combination", Skilled, "_enable2 sword",
         {"撤消太极剑|enable 0 sword none|0", "返回上级菜单|_enable3|1"}},
        {"enable2 unarmed not prepared offers the combination",
         [](MenuWorld& w) {
             Skilled(w);
             w.player->SetSkillMap("unarmed", "changquan");
             NamedSkill(w, "luohan", "罗汉拳", "unarmed");
             w.player->SetSkillLevel("luohan", 5);
             // Moves the unarmed mapping to luohan while the prepared skill is still changquan. As
             // the two now differ, the menu offers to combine luohan instead of undoing a
             // combination, and lists changquan as the other choice.
             w.player->SetSkillMap("unarmed", "luohan");
         },
         "_enable2 unarmed",
         {"准备长拳|enable 0 unarmed changquan|0", "撤消罗汉拳|enable 0 unarmed none|0", "组合罗汉拳|prepare 0 luohan|0",
          "返回上级菜单|_enable3|1"}},
        {"abandon lists every skill", Skilled, "_abandon",
         {"放弃长拳|_abandon2 changquan|1", "放弃基本剑法|_abandon2 sword|1", "放弃太极剑|_abandon2 taiji-jian|1",
          "放弃基本拳脚|_abandon2 unarmed|1"}},
        {"abandon2 asks once more", Skilled, "_abandon2 changquan", {"确信放弃|abandon 0 changquan|1", "不想放弃||1"}},
        {"cast outside a fight on oneself",
         [](MenuWorld& w) {
             Skilled(w);
             Skill* s = w.session.GetSkill("taiji-jian", false);
             // Outside a fight with the player selected, only heal fits: chan is for others, never
             // has no occasion and zfight needs a fight. The command names the target, the kind
             // the skill is mapped to and the spell, which gives "cast 812 sword heal".
             AddSpell(s, "chan", "缠字诀", 3, 2);
             AddSpell(s, "heal", "疗伤", 1, 1);
             AddSpell(s, "never", "无用", 0, 0);
             AddSpell(s, "zfight", "只在战斗", 2, 0);
             w.Select(MenuWorld::kPlayerId);
         },
         "_cast", {"太极剑之疗伤|cast 812 sword heal|0"}},
        {"cast in a fight on another",
         [](MenuWorld& w) {
             Skilled(w);
             Skill* s = w.session.GetSkill("taiji-jian", false);
             AddSpell(s, "chan", "缠字诀", 3, 2);
             AddSpell(s, "heal", "疗伤", 1, 1);
             AddSpell(s, "zfight", "只在战斗", 2, 0);
             // Makes the room a fight, which turns the choice round: heal drops out, while chan
             // and zfight are listed for target 5.
             w.session.CurrentRoom().SetInt("is_fightroom", 1);
             w.Person(5, "敌人");
             w.Select(5);
         },
         "_cast", {"太极剑之缠字诀|cast 5 sword chan|0", "太极剑之只在战斗|cast 5 sword zfight|0"}},
        {"set with the plain attributes", [](MenuWorld&) {}, "_set",
         {"设置逃跑系数|$1set 0 wimpy $2|0", "设置打坐参数|$1set 0 exercise $2|0", "设置加力参数|$1enforce 0 $2|0",
          "设置江湖绰号|$2nickname 0 $2|0"}},
        {"set with the extended attributes", [](MenuWorld& w) { w.session.attributeSet = 1; }, "_set",
         {"设置逃跑系数|$1set 0 wimpy $2|0", "设置打坐参数|$1set 0 exercise $2|0", "设置冥思参数|$1set 0 meditate $2|0",
          "设置加法力参数|$1enchant 0 $2|0", "设置加力参数|$1enforce 0 $2|0", "设置江湖绰号|$2nickname 0 $2|0"}},
        {"settell without a selection", [](MenuWorld&) {}, "_settell",
         {"拒绝私聊|refusetell|0", "接受私聊|wantlisten|0", "拒绝收听new频道|tune 0 new|0"}},
        {"settell with another player selected",
         [](MenuWorld& w) {
             // With is_user set and the person selected, the rows carry the name and number 41.
             // Without a selection the same word gives the general commands.
             w.Person(41, "路人")->SetInt("is_user", 1);
             w.Select(41);
         },
         "_settell",
         {"拒绝路人的私聊|refusetell 41|0", "接受路人的私聊|wantlisten 41|0", "关闭路人的new频道|vote 41 close new|0",
          "打开路人的new频道|vote 41 open new|0"}},
        {"give lists what the player carries",
         [](MenuWorld& w) {
             // The sword is added after the coins and is expected first, so carried things are
             // listed newest first. An amount becomes part of the caption but not of the command.
             w.Thing(9, "铜钱", w.player)->SetInt("amount", 25);
             w.Thing(8, "长剑", w.player);
         },
         "_give 5", {"长剑|give 8 to 5|1", "数量25的铜钱|give 9 to 5|1"}},
        {"drop into a box", [](MenuWorld& w) { w.Thing(8, "长剑", w.player); }, "_drop 7", {"长剑|drop 8 to 7|1"}},
        {"give with nothing carried leaves a text", [](MenuWorld&) {}, "_give 5", {}, "送人", "你没有可以送人的东东。"},
        {"use with only unusable things leaves a text", [](MenuWorld& w) { w.Thing(8, "长剑", w.player); }, "_use 5", {},
         "使用", "你没有可以对人使用的东东。"},
        {"an unknown word adds nothing", [](MenuWorld&) {}, "_nosuch 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld w;
        // Fixes the current channel, whose name, new, appears in the expected _settell rows and
        // commands.
        w.session.SetChannelIndex(0);
        c.setUp(w);
        SubMenus menus(w.session, w.host);
        // The result 1 says that the word was taken as a submenu. It holds even for _nosuch, which
        // still shows a menu, though one without rows.
        ASSERT_EQ(menus.BuildSubMenu(c.command), 1);
        EXPECT_EQ(Joined(w.Rows()), Joined(c.rows));
        EXPECT_EQ(w.session.Menu().Tag(), 0);
        EXPECT_EQ(w.host.shown, std::vector<int32_t>{1});
        std::string title, text;
        const bool extra = w.session.Menu().NextExtra(&title, &text);
        // Compares presence as well as content, so a case that expects rows fails if a stray text
        // is left behind.
        EXPECT_EQ(extra, std::string(c.extraTitle).size() > 0);
        EXPECT_EQ(title, c.extraTitle);
        EXPECT_EQ(text, c.extraText);
    }
    MenuWorld w;
    SubMenus menus(w.session, w.host);
    // A word that is no submenu returns 0 and shows nothing, which leaves the command to the
    // caller.
    EXPECT_EQ(menus.BuildSubMenu("skill"), 0);
    EXPECT_TRUE(w.host.shown.empty());
}

TEST(SubMenusTest, SkillListOfTheTeacherShowsItsLevelsAndTheLearnCommands)
{
    MenuWorld w;
    Skilled(w);
    Character* teacher = static_cast<Character*>(w.Person(5, "师父"));
    // Levels come from the teacher and points from the player: changquan shows the teacher's 100
    // beside the player's 120, not the player's own level of 40.
    teacher->SetSkillLevel("changquan", 100);
    teacher->SetSkillLevel("unknown", 7);  // no description yet: the default name
    SubMenus menus(w.session, w.host);
    menus.BuildSkillMenu(teacher);
    EXPECT_EQ(Joined(w.Rows()), Joined({"  长拳        100级   120点|learn 5 changquan|0", "  普通技能      7级     1点|learn 5 unknown|0"}));
    EXPECT_EQ(w.host.shown, std::vector<int32_t>{1});
    // The player's own list: marked skills practise under their best kind.
    menus.BuildSkillMenu(w.player);
    EXPECT_EQ(Joined(w.Rows()),
              Joined({"□长拳         40级   120点|practice 0 unarmed|0", "  基本剑法     30级     1点||0",
                      "□太极剑       50级     1点|practice 0 sword|0", "  基本拳脚     20级     1点||0"}));
}

TEST(SubMenusTest, ChannelMenuOffersEveryVerbInOrderAtTheCursor)
{
    MenuWorld w;
    SubMenus menus(w.session, w.host);
    menus.BuildChannelMenu();
    // The commands carry the channel's position in the list, counted from zero, so a changed order
    // would also change what each row does.
    EXPECT_EQ(Joined(w.Rows()), Joined({"新手频道|tunechannel_ 0|1", "闲聊频道|tunechannel_ 1|1", "私聊|tunechannel_ 2|1"}));
    EXPECT_EQ(w.Title(), "频道选择");
    // Tag 1 and shown value 0 are the reverse of what the command menus above expect, so the two
    // ways of showing a menu can be told apart.
    EXPECT_EQ(w.session.Menu().Tag(), 1);
    EXPECT_EQ(w.host.shown, std::vector<int32_t>{0});
}

TEST(SubMenusTest, SkillTipTextAndEntries)
{
    MenuWorld w;
    Skilled(w);
    Character* teacher = static_cast<Character*>(w.Person(5, "师父"));
    (void)teacher;
    w.Select(5);
    SubMenus menus(w.session, w.host);
    menus.BuildSkillTip("taiji-jian");
    std::string title, text;
    ASSERT_TRUE(w.session.Menu().NextExtra(&title, &text));
    EXPECT_EQ(title, "太极剑");
    // The effective level fits the skill's own 50 plus half of the basic sword's 30, which is 65.
    // Both levels are set in Skilled, so changing either there changes this text.
    EXPECT_EQ(text, "太极剑(taiji-jian) \n\n当前等级：50级\n升级所需经验：1点\n基本技能：基本剑法(sword) \n有效等级：65级");
    EXPECT_EQ(Joined(w.Rows()),
              Joined({"练习太极剑|practice 0 sword|0", "向师父请教太极剑|learn 5 taiji-jian|0", "放弃太极剑|_abandon2 taiji-jian|0"}));
    EXPECT_EQ(w.session.Menu().Tag(), 1);

    // A basic kind: no base line, no practice entry.
    w.Select(0);
    menus.BuildSkillTip("sword");
    ASSERT_TRUE(w.session.Menu().NextExtra(&title, &text));
    EXPECT_EQ(text, "基本剑法(sword) \n\n当前等级：30级\n升级所需经验：1点");
    EXPECT_EQ(Joined(w.Rows()), Joined({"放弃基本剑法|_abandon2 sword|0"}));
}

TEST(SubMenusTest, SpellTipForBothAttributeSetsAndAMissingKey)
{
    MenuWorld w;
    Skilled(w);
    Skill* s = w.session.GetSkill("taiji-jian", false);
    AddSpell(s, "chan", "缠字诀", 2, 2);
    // The spell already exists, so this returns the one that AddSpell made. The tip prints value3
    // as MP and value4 as AP.
    s->GetOrAddSpell("chan")->value3 = 15;
    s->GetOrAddSpell("chan")->value4 = 200;
    SubMenus menus(w.session, w.host);
    std::string title, text;
    menus.BuildSpellTip("taiji-jian chan");
    ASSERT_TRUE(w.session.Menu().NextExtra(&title, &text));
    EXPECT_EQ(title, "缠字诀");
    EXPECT_EQ(text, "缠字诀(chan)\n\n属于：太极剑\nMP值：15\nAP值：200\n\n战斗中对别人使用");
    // With the extended attributes the two cost lines disappear, while the owning skill and the
    // usage line stay.
    w.session.attributeSet = 1;
    menus.BuildSpellTip("taiji-jian chan");
    ASSERT_TRUE(w.session.Menu().NextExtra(&title, &text));
    EXPECT_EQ(text, "缠字诀(chan)\n\n属于：太极剑\n战斗中对别人使用");
    // A key the skill does not hold: no text, no rows, and nothing is added to the skill.
    menus.BuildSpellTip("taiji-jian nosuch");
    EXPECT_FALSE(w.session.Menu().NextExtra(&title, &text));
    EXPECT_TRUE(w.Rows().empty());
    // The lookup must not create the spell. Building the tip through GetOrAddSpell would leave an
    // empty entry in the skill.
    EXPECT_EQ(s->FindSpell("nosuch"), nullptr);
}

}  // namespace

}  // namespace kestrin
