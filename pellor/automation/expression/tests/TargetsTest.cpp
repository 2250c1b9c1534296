// Obj forms and the target state they change; named lists edited at run time.
#include "pellor/automation/expression/NamedLists.h"
#include "pellor/automation/expression/TargetResolver.h"
#include "pellor/automation/expression/tests/TestWorldHost.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

// Checks how written target forms such as "#1", "--", "@1", names and account numbers change the
// current target, and how named lists are edited while running. A test fills the side list and the
// scene through the helpers, resolves a form, and reads back the target id, caption, variables and
// sent commands. Several tests resolve forms in sequence on one world, so a failed form is seen to
// leave the earlier target alone, and the order of the steps matters.
class Targets : public ::testing::Test {
protected:
    // The fight list: header rows 0-4, team 0 from row 5, then team 1, then the others.
    void FightList(bool ownInTeamZero)
    {
        // Slots are found by row position, so adding or removing a row here changes what each "#n"
        // selects. The own character is row 5 or row 11, depending on the flag.
        world.inFight = 1;
        world.script.Name = "英雄";
        world.AddRow("战斗场景：擂台 (双击逃跑)");
        world.AddRow("----");
        world.AddRow("战队 0      ：状态   AP   MP");
        world.AddRow("----");
        world.AddRow("----");
        world.AddRow(ownInTeamZero ? "英雄 <正常>" : "甲 <正常>", ownInTeamZero ? 812 : 101);
        world.AddRow("乙 <正常>", 102);
        world.AddRow("");
        world.AddRow("----");
        world.AddRow("战队 1      ：状态   AP   MP"); // row 9
        world.AddRow("----");
        world.AddRow(ownInTeamZero ? "丙 <正常>" : "英雄 <正常>", ownInTeamZero ? 201 : 812);
        world.AddRow("丁 <正常>", 202);
        world.AddRow("其他：");
        world.AddRow("----");
        world.AddRow("路人", 301);
    }
    void SceneList()
    {
        world.AddRow("场景：广场 (双击目标菜单)");
        world.AddRow("----");
        world.AddRow("少林 di zi(di zi)", 11);
        world.AddRow("武当 wujiang(wj)", 12);
        world.AddRow("少林 di zi(di zi2)", 13);
        world.AddObject(world.scene, 11, "少林 di zi", "di zi");
        world.AddObject(world.scene, 12, "武当 wujiang", "wj");
        world.AddObject(world.scene, 13, "少林 di zi", "di zi2");
        // Pattern order matters: "--" tries the first pattern over the list before the second, so
        // it takes wujiang although a "di zi" row stands above it.
        world.script.Enemys = {".*wujiang.*", ".*di zi.*"};
    }

    TestWorldHost world;
    TargetResolver targets{world};
};

TEST_F(Targets, FightSlotsCountFromTheOpposingTeam)
{
    FightList(true);
    // Slots from 1 belong to the opposing team and slots from 5 to the own one. With the own
    // character in team 0, "#1" is row 11 (id 201) and "#5" is row 5 (id 812).
    const std::pair<const char*, int64_t> ownInZero[] = {{"#1", 201}, {"#2", 202}, {"#5", 812}, {"#6", 102}};
    for (const auto& [slot, id] : ownInZero) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(targets.ResolveTarget(slot, false));
        EXPECT_EQ(world.targetId, id);
    }
    // Past the end of the list: a failure, and the target stays.
    while (world.sideList.GetCount() > 13)
        world.sideList.DeleteRow(13);
    EXPECT_FALSE(targets.ResolveTarget("#3", false));
    EXPECT_EQ(world.targetId, 102);
}

TEST_F(Targets, FightSlotsWithTheOwnCharacterInTeamOne)
{
    FightList(false);
    EXPECT_TRUE(targets.SelectFightSlot("#1"));
    EXPECT_EQ(world.targetId, 101);
    EXPECT_TRUE(targets.SelectFightSlot("#5"));
    EXPECT_EQ(world.targetId, 812);
    // Outside a fight a slot form fails even though the rows are still in the list.
    world.inFight = 0;
    EXPECT_FALSE(targets.ResolveTarget("#1", false));
}

TEST_F(Targets, NumbersOutsideOneToEightAreNames)
{
    FightList(true);
    // These fall through to a lookup by name, which finds nothing and says so.
    for (const char* text : {"#9", "#0", "#10"}) {
        SCOPED_TRACE(text);
        world.printed.clear();
        EXPECT_FALSE(targets.ResolveTarget(text, false));
        EXPECT_EQ(world.Joined(), "目标不存在！\n");
    }
}

TEST_F(Targets, ListFormsAndRows)
{
    SceneList();
    EXPECT_TRUE(targets.ResolveTarget("--", false));
    EXPECT_EQ(world.targetId, 12);
    EXPECT_EQ(world.caption, "武当 wujiang");
    // Selecting a target also stores its id text in this variable, and clearing the target empties
    // it.
    EXPECT_EQ(world.variables["_目标"], "wj");
    // "-=" ends at the last matching row (13), while "-" with a pattern takes the first one (11).
    EXPECT_TRUE(targets.ResolveTarget("-=", false));
    EXPECT_EQ(world.targetId, 13);
    EXPECT_TRUE(targets.ResolveTarget("-少林*", false));
    EXPECT_EQ(world.targetId, 11);
    EXPECT_FALSE(targets.ResolveTarget("-峨嵋*", false));
    EXPECT_EQ(world.targetId, 11);
    // Row numbers start after the two heading rows, and a number past the end is clamped to the
    // last row.
    EXPECT_TRUE(targets.ResolveTarget("@1", false));
    EXPECT_EQ(world.targetId, 11);
    EXPECT_TRUE(targets.ResolveTarget("@99", false));
    EXPECT_EQ(world.targetId, 13);
    // Nothing matching: row 0, whose id clears the target, and still true.
    EXPECT_TRUE(targets.ResolveTarget("@E", false));
    EXPECT_EQ(world.targetId, 0);
    EXPECT_EQ(world.caption, "目标");
    EXPECT_EQ(world.variables["_目标"], "");
    // A row matched by Notar is skipped even if an enemy pattern fits it, so "--" moves on to the
    // first "di zi" row.
    world.script.Notar = {".*wujiang.*"};
    EXPECT_TRUE(targets.ResolveTarget("--", false));
    EXPECT_EQ(world.targetId, 11);
}

TEST_F(Targets, NamesIdsAndAccounts)
{
    SceneList();
    world.AddObject(world.scene, 20, "店小二", "xiao er");
    UserRecord user;
    user.UserIdText = "777";
    user.UserId = 777;
    user.UserName = "路人甲";
    world.users = {user};

    EXPECT_TRUE(targets.ResolveTarget("xiao er", false));
    EXPECT_EQ(world.targetId, 20);
    // Without the pattern flag '*' is an ordinary character, so no object has this name.
    EXPECT_FALSE(targets.ResolveTarget("xiao*", false));
    EXPECT_TRUE(targets.ResolveTarget("xiao*", true));
    EXPECT_EQ(world.targetId, 20);
    EXPECT_TRUE(targets.ResolveTarget("hero", false));
    EXPECT_EQ(world.targetId, 812);
    EXPECT_EQ(world.caption, "英雄");
    EXPECT_TRUE(targets.ResolveTarget("0", false));
    EXPECT_EQ(world.targetId, 0);

    // Taken before the lookup to show that selecting a known account leaves the menu as it is.
    const int rebuilds = world.menuRebuilds;
    EXPECT_TRUE(targets.ResolveTarget("777", false));
    EXPECT_EQ(world.targetId, 777);
    EXPECT_EQ(world.caption, "路人甲");
    EXPECT_EQ(world.menuRebuilds, rebuilds);

    // An unknown account is asked for; until the answer the target is not it.
    EXPECT_FALSE(targets.ResolveTarget("12345", false));
    EXPECT_EQ(world.forwarded, std::vector<std::string>{"addfriend 0 12345"});
    EXPECT_TRUE(world.lookupPending);
    EXPECT_EQ(world.lookupName, "12345");
    // Not a number: no lookup for an account that cannot exist.
    EXPECT_FALSE(targets.ResolveTarget("1abc", false));
    // Still the one command from the account above.
    EXPECT_EQ(world.forwarded.size(), 1u);
    EXPECT_EQ(world.printed.back(), "目标不存在！\n");
}

TEST_F(Targets, PatternTargetsTakeNameBytesLiterally)
{
    world.AddObject(world.scene, 40, "a.b", "a.b");
    world.AddObject(world.scene, 41, "axb", "axb");
    EXPECT_TRUE(targets.TestTarget("a.b", true));
    EXPECT_EQ(world.targetId, 40);
    world.targetId = 0;
    // '?' stands for one character, so this picks "axb".
    EXPECT_TRUE(targets.TestTarget("ax?", true));
    EXPECT_EQ(world.targetId, 41);
    // An unclosed group does not compile as a pattern, so the test fails instead of matching.
    EXPECT_FALSE(targets.TestTarget("(", true));
    EXPECT_TRUE(targets.TestTarget("", true));
}

TEST_F(Targets, SelectByIdFollowsTheTabAndTellsFollowers)
{
    world.AddObject(world.scene, 4, "狗", "dog");
    world.AddObject(world.player, 5, "长剑", "sword");
    // The caption is looked up in the tab on show. Object 5 is carried, not in the scene, so the
    // first tab shows the default caption although the id is set.
    EXPECT_TRUE(targets.SelectTargetById(5));
    EXPECT_EQ(world.caption, "目标");
    EXPECT_EQ(world.targetId, 5);
    world.sideTab = 1;
    targets.SelectTargetById(5);
    EXPECT_EQ(world.caption, "长剑");
    targets.SelectTargetById(812);
    EXPECT_EQ(world.caption, "英雄");
    // Followers are told of each selection, and the own character goes out as -1 rather than by
    // its id.
    EXPECT_EQ(world.followerTargets, (std::vector<int64_t>{5, 5, -1}));
    EXPECT_EQ(targets.SelectListRow(3), 0);
}

TEST_F(Targets, NamedListsEditedAtRunTime)
{
    world.script.ID = "hero";
    EXPECT_EQ(NamedLists::AddListCommand(world, "Enemys", "a,b"), 1);
    // Entries of one call are added to the end from last to first, so "a,b" is stored as b, a.
    EXPECT_EQ(world.script.Enemys, (std::vector<std::string>{"b", "a"}));
    NamedLists::AddListCommand(world, "enemys", "a,*$ID");
    // Wildcards and $ID are converted when the entry is added, and a duplicate is kept.
    EXPECT_EQ(world.script.Enemys, (std::vector<std::string>{"b", "a", ".*hero", "a"}));
    // List names ignore case, and deleting removes every equal entry, here both "a".
    NamedLists::DelListCommand(world, "ENEMYS", "a");
    EXPECT_EQ(world.script.Enemys, (std::vector<std::string>{"b", ".*hero"}));
    NamedLists::AddListCommand(world, "killer", "x");
    NamedLists::AddListCommand(world, "Fight_room", "擂台");
    EXPECT_EQ(world.script.Fight_Room, std::vector<std::string>{"擂台"});
    // The capture list is the engine's: without one the word says so.
    NamedLists::AddListCommand(world, "seek", "(?<hp>\\d+)");
    // An exact match on all output, so it also shows that the edits before "seek" printed nothing.
    EXPECT_EQ(world.Joined(), "【系统】!addlist(seek)：此功能尚未提供。\n");
}

} // namespace

}  // namespace pellor
