// Local words whose effect is more than one line: exits, tabs, the log, the
// tray tip, the latency probe and removing variables.
#include "pellor/automation/interpreter/tests/TestConsoleHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pellor {

namespace {

class Local : public ::testing::Test {
protected:
    // Fixes the time zone and the clock, so the expected time texts are the same on any machine.
    // Counted from 1 January, 31 full days lead to 1 February.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        host.player.Id = 56;
        host.wall = 86400 * 31 + 3600 * 13 + 60 * 5 + 9; // 02-01 13:05:09
    }
    // Does not clear host.sent, so sent lines pile up over several calls; the latency probe test
    // relies on that.
    int Run(const std::string& command)
    {
        host.calls.clear();
        host.forwarded.clear();
        host.printed.clear();
        return interpreter.ExecuteCommand(command, 0);
    }

    // Must stay above the interpreter, which is constructed from it.
    TestConsoleHost host;
    CommandInterpreter interpreter{host};
};

TEST_F(Local, OutLeavesByTheNumberedOrARandomExit)
{
    for (const char* row : {"出口：", "----", "north", "south", "east"})
        host.exitList.AddRow(row, 0, 0);
    // With three exits, 4 leaves a remainder of 1, the second exit, south. Numbers that are 0, too
    // large or unreadable fall back to this pick, and "!OUT 3" proves that a valid number is used.
    host.randValues = {4};
    const std::pair<const char*, const char*> cases[] = {
        {"!out 2", "go 0 south"}, {"!out 0", "go 0 south"}, {"!out 99", "go 0 south"},
        {"!out x", "go 0 south"}, {"!out", "go 0 south"},   {"!OUT 3", "go 0 east"},
    };
    for (const auto& [command, line] : cases) {
        SCOPED_TRACE(command);
        Run(command);
        EXPECT_EQ(host.forwarded, std::vector<std::string>{line});
    }
}

TEST_F(Local, LogLineTipAndPing)
{
    Run("!R 打到了宝物");
    EXPECT_EQ(host.calls, std::vector<std::string>{"log 02-01 13:05:09\t打到了宝物\n"});
    Run("!Tip 时间到");
    EXPECT_EQ(host.calls, std::vector<std::string>{"tip 时间到|13:05:09"});
    Run("!tip");
    EXPECT_EQ(host.calls, std::vector<std::string>{"tip |13:05:09"});
    // The tip text is cut to 63 characters.
    Run("!Tip " + std::string(70, 'x'));
    EXPECT_EQ(host.calls, std::vector<std::string>{"tip " + std::string(63, 'x') + "|13:05:09"});

    Run("!ping");
    // A probe this soon after the first is dropped. The next one comes 1100000000 after the first
    // and is sent, so the gap counts from the last probe sent, not from the dropped one.
    host.counter += 900000000;
    Run("!PING");
    host.counter += 200000000;
    Run("!ping");
    EXPECT_EQ(host.sent, (std::vector<std::string>{"56 downloadskill 0 pingtest", "56 downloadskill 0 pingtest"}));
}

TEST_F(Local, UnsetRemovesWholeNamesOnly)
{
    host.variables = {{"hp", "1"}, {"hp2", "2"}, {"_hp", "3"}, {"xhp", "4"}, {"Rabbit", "5"}};
    // The pattern must match from the start of the name: hp and hp2 go, while xhp and _hp stay.
    Run("!unset hp*");
    Run("!unset Rabbit");
    EXPECT_EQ(host.variables.count("hp"), 0u);
    EXPECT_EQ(host.variables.count("hp2"), 0u);
    EXPECT_EQ(host.variables.count("_hp"), 1u);
    EXPECT_EQ(host.variables.count("xhp"), 1u);
    EXPECT_EQ(host.variables.count("Rabbit"), 1u);
    Run("!unset ");
    EXPECT_EQ(host.Joined(), "变量名不能为空。\n");
}

TEST_F(Local, SetReachesElementsThroughTheFunctionLibrary)
{
    host.variables["arr"] = "p,q,r";
    // Elements count from 1, so at(2) replaces q.
    Run("!set arr.at(2) x");
    EXPECT_EQ(host.variables["arr"], "p,x,r");
    Run("!set n 5");
    // Without a separate value the word changes the variable in place: 5 + 3 is stored as 8.
    Run("!set n+3");
    EXPECT_EQ(host.Joined(), "你设置环境变量：n 为 8。\n");
}

TEST_F(Local, TabsAndMenuWordsWithoutAMenu)
{
    Run("P2");
    // The tab is already selected, so the second "P2" makes no call. Run empties the list first,
    // so the check covers only this one.
    Run("P2");
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.sideTab, 1);
    host.hasMenu = false;
    // Returns 0 even when there is no menu to fill, and says that the word is not available.
    EXPECT_EQ(Run("_setchannel"), 0);
    EXPECT_EQ(host.Joined(), "【系统】_setchannel：此功能尚未提供。\n");
    Run("@showmenu");
    EXPECT_EQ(host.Joined(), "【系统】@showmenu：此功能尚未提供。\n");
}

} // namespace

}  // namespace pellor
