// give, get, use, spells and deposits: names, ids and lists turned into the
// object ids of the server's lines.
#include "pellor/automation/interpreter/ItemCommands.h"
#include "pellor/automation/interpreter/tests/TestConsoleHost.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

// A small world of four scene objects and four carried ones, built anew for each test. The names
// overlap on purpose, so a pattern that matches too much picks a wrong id.
class Items : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.player.Id = 56;
        host.player.IdText = "hero";
        host.AddObject(host.scene, 1234, "店小二", "xiao er");
        // Ends in the same two characters as 店小二. "@小*" must find neither, which shows that a
        // pattern has to match from the start of the name.
        host.AddObject(host.scene, 1235, "大小二", "da xiao er");
        // With this record text, a gift to the object goes out as a "drop" line instead of "give".
        host.AddObject(host.scene, 900, "柜子", "box").SetText("&C=17&x=1");
        host.AddObject(host.scene, 88, "朱果", "zhu guo");
        host.AddObject(host.player, 70, "金条", "gold bar");
        // The amount of 500 is what "^all" later deposits.
        host.AddObject(host.player, 71, "金币", "coin", 500);
        host.AddObject(host.player, 72, "金疮药", "yao");
        host.AddObject(host.player, 73, "a.b", "dot");
    }
    // Returns the first sent line, or the prints if nothing was sent, so one table can expect
    // either a server line or a message.
    std::string Run(const std::string& command)
    {
        host.sent.clear();
        host.printed.clear();
        interpreter.ExecuteCommand(command, 0);
        return host.sent.empty() ? host.Joined() : host.sent.front();
    }

    // Declared before the interpreter, which is constructed from it; members are initialized in
    // this order.
    TestConsoleHost host;
    CommandInterpreter interpreter{host};
};

TEST_F(Items, GiveGetAndUse)
{
    host.script.Goods = {"金.*"};
    host.script.Nosell = {"金币"};
    // '#' looks up an id, with '_' standing for a space, and '@' a name or pattern. A missing
    // count becomes 1. "give @@" takes the last carried match, 72, while "use @@" takes the first,
    // 70.
    const std::pair<const char*, const char*> cases[] = {
        {"give #coin to #xiao_er 25000", "56 give 71 to 1234 25000"},
        {"give #coin to #xiao_er", "56 give 71 to 1234 1"},
        {"give @@ to @店小二", "56 give 72 to 1234 1"},
        {"give nosell to @店小二", "56 give 71 to 1234 1"},
        {"give @金疮药 to @柜子", "56 drop 72 12 12 to 900 1"},
        {"give @金疮药 to 小二", "give命令格式错误。\n"},
        {"give @金疮药", "give命令格式错误。\n"},
        {"give @ to @店小二", "give命令格式错误。\n"},
        {"give @人参 to @店小二", "没有这个物品。\n"},
        {"give @金疮药 to @nobody", "目标不存在！\n"},
        {"give @金* to @店*", "56 give 70 to 1234 1"},
        {"give @金* to @小*", "目标不存在！\n"},
        {"give @a.b to @店小二", "56 give 73 to 1234 1"},
        {"give @a?b to @店小二", "56 give 73 to 1234 1"},
        {"get @朱果 from #0", "56 get 88 from 0 1"},
        {"get @朱果 from #box 3", "56 get 88 from 900 3"},
        {"get @朱果 from box", "get命令格式错误。\n"},
        {"get 朱果 from #0", "get命令格式错误。\n"},
        {"get @朱果 from @nobody", "目标不存在！\n"},
        {"use @金疮药 to #hero", "56 use 72 to 56"},
        {"use @金疮药 to #0", "56 use 72 to 0"},
        {"use @金疮药 to @nobody", "目标不存在！\n"},
        {"use @金疮药 to @大小二", "56 use 72 to 1235"},
        {"use @@ to #0", "56 use 70 to 0"},
        {"use x to #0", "use命令格式错误。\n"},
    };
    for (const auto& [command, expected] : cases) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Run(command), expected);
    }
}

TEST_F(Items, GoodsForGiftsSkipWhatIsKept)
{
    host.script.Goods = {"金.*"};
    host.script.Nosell = {".*金币"};
    // Leaves only 70 and 71, so the kept coins are the last match and have to be passed over.
    host.player.Objects.erase(host.player.Objects.begin() + 2, host.player.Objects.end());
    // 金条 first, then 数量500的金币 (kept): the gold bar is given, though carried first.
    EXPECT_EQ(Run("give @@ to @店小二"), "56 give 70 to 1234 1");
}

TEST_F(Items, SpellsExactBeatsPartialAndCastLinesAreNotExpanded)
{
    SkillRecord force;
    force.SkillId = "force";
    force.Castable = true;
    host.player.Skills = {force};
    SpellRecord healAll;
    healAll.SkillId = "force";
    healAll.CastName = "healall";
    SpellRecord heal = healAll;
    heal.CastName = "heal";
    SpellRecord bolt = healAll;
    bolt.CastName = "bolt[a]";
    // healall stands before heal, so "heal" gets the right spell only if exact names are tried
    // before partial ones. "hea" has no exact match and takes the first partial one. The name
    // bolt[a] is sent with its brackets although a is set.
    host.player.Spells = {healAll, heal, bolt};
    host.variables["a"] = "5";
    EXPECT_EQ(Run("!cast heal"), "56 cast 0 force heal");
    EXPECT_EQ(Run("!c hea"), "56 cast 0 force healall");
    EXPECT_EQ(Run("!c bolt"), "56 cast 0 force bolt[a]");
    EXPECT_EQ(Run("!c fire"), "你所使用的技能不支持该法术。\n");
}

TEST_F(Items, Deposits)
{
    host.targetId = 1234;
    EXPECT_EQ(Run("^all"), "56 deposit 1234 500");
    EXPECT_EQ(Run("^100"), "56 deposit 1234 100");
    // The amount is too large for 32 bits and above the 500 carried, yet it is sent unchanged.
    EXPECT_EQ(Run("^9000000000"), "56 deposit 1234 9000000000");
    EXPECT_EQ(Run("^x"), "你身上没有那麽多钱。\n");
}

TEST(ItemScan, FieldsAsTheFormatReadsThem)
{
    const auto f = ItemCommands::Scan("give @a to @b 7", "give", "to");
    EXPECT_EQ(f.item, "@a");
    EXPECT_EQ(f.second, "@b");
    EXPECT_EQ(f.count, 7);
    // "into" does not match the separator "to", so reading stops there: the first field is kept
    // and the second stays empty.
    const auto g = ItemCommands::Scan("give @a into @b", "give", "to");
    EXPECT_EQ(g.item, "@a");
    EXPECT_EQ(g.second, "");
    // A count that is not a number falls back to 1, as a missing one does.
    EXPECT_EQ(ItemCommands::Scan("give @a to @b x", "give", "to").count, 1);
    // A field holds at most 511 characters, so 600 are cut and the rest is not taken into the
    // item.
    EXPECT_EQ(ItemCommands::Scan(std::string("give ") + std::string(600, 'x') + " to @b", "give", "to").item.size(),
              511u);
}

} // namespace

}  // namespace pellor
