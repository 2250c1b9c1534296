// The words that steer a command list, with their results.
#include "pellor/automation/interpreter/tests/TestConsoleHost.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

// Every test starts with the same rows: two coin rows worth 23000 together and one wild dog, which
// is also in the scene under id 80. The host is declared first because the interpreter is built on
// it.
class Control : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.player.Id = 56;
        host.AddRow("携带物品");
        host.AddRow("----");
        host.AddRow("数量20000 金币", 71);
        host.AddRow("数量3000 金币", 72);
        host.AddRow("野狗", 80);
        host.AddObject(host.scene, 80, "野狗", "dog");
    }
    // Clears what the previous command sent and printed, so expectations see one command only. Raw
    // output, recorded calls and engine state carry over within a test.
    int Run(const std::string& command, int delay = 0)
    {
        host.sent.clear();
        host.printed.clear();
        return interpreter.ExecuteCommand(command, delay);
    }

    TestConsoleHost host;
    CommandInterpreter interpreter{host};
};

TEST_F(Control, TestTarget)
{
    EXPECT_EQ(Run("!t 野*,/kill"), 0);
    EXPECT_EQ(host.sent, std::vector<std::string>{"56 kill 80"});
    EXPECT_EQ(Run("!t 猫,/kill"), 1);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(host.printed.empty());
    // With no command after it, a failed !t prints its message. With one it stays silent, apart
    // from a raw line in debug mode.
    EXPECT_EQ(Run("!t 猫"), 1);
    EXPECT_EQ(host.Joined(), "目标不存在！\n");
    host.debug = true;
    Run("!t 猫,/kill");
    EXPECT_EQ(host.rawPrinted.back(), "!t目标不存在。\n");
}

TEST_F(Control, AmountsAndListsDecide)
{
    // Amounts of matching rows are added up: 20000 + 3000 = 23000. Reaching the limit exactly
    // satisfies !has, so !no holds its command back at 23000 and runs it at 25000.
    const std::tuple<const char*, int, bool> cases[] = {
        {"!no *金币|25000,/go 钱庄", 0, true},  // 23000 < 25000
        {"!no *金币|23000,/go 钱庄", 1, false},
        {"!has *金币|23000,/go 钱庄", 0, true},
        {"!no *金币|0,/go 钱庄", 1, false},     // |0 counts as |1
        {"!no 猫,/go 钱庄", 0, true},
        {"!has --,/kill", 1, false},
    };
    for (const auto& [command, result, ran] : cases) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Run(command, 400), result);
        EXPECT_EQ(!host.sent.empty(), ran);
    }
    // The -- form asks the script's own lists: an Enemys pattern fitting the dog's row lets the
    // command run, and a Notar entry for the same name stops it again.
    host.script.Enemys = {"野.*"};
    EXPECT_EQ(Run("!has --,/kill"), 0);
    host.script.Notar = {"野狗"};
    EXPECT_EQ(Run("!has --,/kill"), 1);
    EXPECT_EQ(Run("!has --"), 1);
    EXPECT_EQ(host.Joined(), "!has命令格式错误。\n");
}

// «!has» reads its pattern as «!addlist» reads a list entry.
TEST_F(Control, TypedPatternsKeepTheirMeaning)
{
    host.AddRow("abc", 90);
    host.AddObject(host.scene, 90, "abc", "abc");
    // Patterns work as regular expressions: a.c finds abc, while a\.c needs a real dot. !has
    // leaves the target at 0, whereas !t sets it to 90.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"!has a.c,/kill", 0, "56 kill 0"},
        {"!no a.c,/kill", 1, ""},
        {"!has 野(狗)+,/kill", 0, "56 kill 0"},
        {"!has R^a.c$,/kill", 0, "56 kill 0"},
        {"!t a.c,/kill", 0, "56 kill 90"},
        {"!t a\\.c,/kill", 1, ""},
    };
    for (const auto& [command, result, sent] : cases) {
        SCOPED_TRACE(command);
        host.targetId = 0;
        EXPECT_EQ(Run(command), result);
        EXPECT_EQ(host.sent.empty() ? "" : host.sent.front(), sent);
        EXPECT_TRUE(host.printed.empty());
    }
    host.script.Enemys.clear();
    EXPECT_EQ(Run("!addlist(Enemys,a.c)"), 1);
    EXPECT_EQ(Run("!has --,/kill"), 0);
}

TEST_F(Control, PatternsThatDoNotCompileAreReported)
{
    // A plus sign with nothing before it to repeat cannot compile. The report shows the pattern as
    // it was compiled: !t has wrapped it as (+a)$, and the leading - or @ of the last two is gone.
    const std::pair<const char*, const char*> cases[] = {
        {"!has +a,/kill", "+a"}, {"!no +a,/kill", "+a"}, {"!t +a,/kill", "(+a)$"}, {"/t -+a", "+a"},
        {"use @+a", "+a"}};
    for (const auto& [command, pattern] : cases) {
        SCOPED_TRACE(command);
        Run(command);
        const std::string report = std::string("【系统】模式无法使用：") + pattern + "\n";
        EXPECT_EQ(host.Joined().substr(0, report.size()), report);
    }
}

TEST_F(Control, HealthAndForce)
{
    host.player.Hp = 850;
    host.player.EffHp = 1000;
    host.player.MaxHp = 1000;
    host.player.Mp = 300;
    host.player.MaxMp = 600;
    // 90% of 1000 gives the limit 900, and the message prints that number instead of the
    // percentage.
    EXPECT_EQ(Run("!HP1<90%,/cast force recover"), 0);
    EXPECT_EQ(host.printed.front(), "当前HP:850/1000(1000)满足条件HP1<900,执行命令/cast force recover。\n");
    EXPECT_EQ(host.sent, std::vector<std::string>{"56 cast 0 force recover"});
    EXPECT_EQ(Run("!HP2>500,/rest"), 0);
    EXPECT_EQ(Run("!HP2>1000,/rest"), 1);
    EXPECT_EQ(host.Joined(), "当前HP:850/1000(1000)不满足条件HP2>1000。\n");
    EXPECT_EQ(Run("!HP3<5,/rest"), 1);
    EXPECT_EQ(host.Joined(), "!HP命令格式错误。\n");
    // The comparison is strict: 300 is not below 300. Below, 51% of 600 is 306, so the same force
    // passes.
    EXPECT_EQ(Run("!MP<300,/flee"), 1);
    EXPECT_EQ(host.Joined(), "当前MP:300/600不满足条件MP<300。\n");
    EXPECT_EQ(Run("!MP<51%,/flee"), 0);
    EXPECT_EQ(host.printed.front(), "当前MP:300/600满足条件MP<306,执行命令/flee。\n");
    EXPECT_EQ(Run("!MP=3,/flee"), 1);
    EXPECT_EQ(host.Joined(), "!MP命令格式错误。\n");
    // A percentage of a huge maximum stays defined.
    host.player.MaxHp = INT64_MAX;
    // INT64_MAX times 200 does not fit in 64 signed bits, yet 850 must still come out as below the
    // limit.
    EXPECT_EQ(Run("!HP1<200%,/rest"), 0);
}

TEST_F(Control, GotoNeedsTriggersAndStopsTheList)
{
    EXPECT_EQ(Run("@goto(share_2)"), 1);
    EXPECT_EQ(host.Joined(), "@goto命令只能在打开触发情况下使用。\n");
    host.engine.TriggersEnabled = true;
    // The host offers no services here, so GotoTrigger answers -1 and the command reports that,
    // still with result 0.
    EXPECT_EQ(Run("@goto(Share_2)"), 0);
    EXPECT_EQ(host.Joined(), "【系统】@goto：此功能尚未提供。\n");
    EXPECT_EQ(Run("@goto(x)"), 0);
    EXPECT_EQ(host.Joined(), "@goto命令格式错误。\n");
}

TEST_F(Control, ClearRouteOnlyWhileWalking)
{
    host.engine.CurrentSet = -1;
    host.engine.PreviousSet = 4;
    // CurrentSet returns from -1 to PreviousSet even though the host does not offer to clear the
    // route steps.
    EXPECT_EQ(Run("!_clearRoute"), 1);
    EXPECT_EQ(host.engine.CurrentSet, 4);
    EXPECT_EQ(host.Joined(), "【系统】!_clearRoute：此功能尚未提供。\n");
}

} // namespace

}  // namespace pellor
