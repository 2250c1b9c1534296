#include "pellor/automation/engine/tests/EngineFixture.h"

namespace pellor {

namespace {

using Strings = std::vector<std::string>;

class MatchLine : public EngineFixture {};

const std::string kSets = EngineFixture::Lines({
    "[Setting]", "TrigerSetNum=2", "TrigerShareNum=2",
    "[Share_1]", "msg=你好*", "cmd=/shared1",
    "[Share_2]", "msg=R^.*刀", "cmd=/shared2",
    "[TrigerSet_1]", "KEY=进入树林", "TrigerNum=1",
    "[Triger1_1]", "msg=你好*", "cmd=/set1",
    "[TrigerSet_2]", "KEY=进入山洞", "TrigerNum=2",
    "[Triger2_1]", "msg=进入山洞", "cmd=/cave",
    "[Triger2_2]", "msg=狼*", "cmd=/wolf",
});

TEST_F(MatchLine, CurrentSetBeforeSharedAndFirstMatchWins)
{
    Load(kSets);
    // No set yet: only shared triggers fire.
    EXPECT_TRUE(Line("你好，刀"));
    EXPECT_EQ(Runs(), Strings{"/shared1@0"});
    // A header makes its set current; the header line itself fires in it.
    EXPECT_TRUE(Line("进入山洞"));
    EXPECT_EQ(engine->CurrentSet, 1);
    EXPECT_EQ(engine->PreviousSet, ConsoleAutomation::kNoSet);
    EXPECT_FALSE(Line("进入树林"));
    EXPECT_EQ(engine->CurrentSet, 0);
    EXPECT_EQ(engine->PreviousSet, 1);
    host.ClearLog();
    // The set's trigger wins over the shared one on the same line.
    EXPECT_TRUE(Line("你好"));
    EXPECT_EQ(Runs(), Strings{"/set1@0"});
    // A match in the middle of the line does not count.
    EXPECT_FALSE(Line("他说你好"));
    // The current set's header again changes nothing.
    EXPECT_FALSE(Line("进入树林"));
    EXPECT_EQ(engine->PreviousSet, 1);
}

TEST_F(MatchLine, TriggersOffStillCountExperienceButCaptureNothing)
{
    Load(Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=你获得了*", "cmd=/x", "[Seek]", "Seek_Num=1",
                "Seek_1=获得了[n]点"}));
    host.Ui([&] {
        engine->TriggersEnabled = false;
        engine->ExpStatsEnabled = true;
    });
    EXPECT_FALSE(Line("你获得了三百点经验、5点江湖声望！"));
    EXPECT_EQ(host.Experience, 300);
    EXPECT_TRUE(host.Entries("var:").empty());
    EXPECT_TRUE(Runs().empty());
    Line("你获得了0经验！");
    EXPECT_EQ(host.Entries("exp:"), Strings{"300"});
}

TEST_F(MatchLine, SeekCapturesAnywhereFromTheLastNameAndRunsItsCommands)
{
    Load(Lines({"[Seek]", "Seek_Num=2", "Seek_1=耗时[time]秒，获得[_EXP]点", "Seek_1cmd=!a;!b",
                "Seek_2=气血：[hp]/[maxhp]"}));
    host.FailingCommands = {"!a"};
    EXPECT_FALSE(Line("此次战斗耗时12秒，获得-40点经验。"));
    EXPECT_EQ(host.Entries("exp:"), Strings{"-40"});
    EXPECT_EQ(host.Entries("var:"), Strings{"time=12"});
    EXPECT_EQ(Runs(), Strings{"!a@0"}); // "!b" skipped once "!a" answered 0
    Line("状态 气血：80/100");
    EXPECT_EQ(host.Variables["hp"], "80");
    EXPECT_EQ(host.Variables["maxhp"], "100");
}

TEST_F(MatchLine, SeekCommandThatPrintsWhatItCapturesEndsAtTheDepthLimit)
{
    Load(Lines({"[Seek]", "Seek_Num=1", "Seek_1=回声[n]", "Seek_1cmd=!echo"}));
    int runs = 0;
    // The command prints a line the same capture takes again.
    host.Interpret = [&](const std::string&, int) {
        ++runs;
        engine->MatchLine("回声1");
        return 1;
    };
    Line("回声1");
    EXPECT_EQ(runs, AutomationEngine::kMaxMatchDepth);
}

// A Seek command that loads another script does not end the line: it goes
// on with the new script's later entries and its triggers.
TEST_F(MatchLine, SeekCommandThatLoadsAScriptGoesOnWithTheNewScript)
{
    const std::string first = folder_.Write(
        "first.ini", Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=金币*", "cmd=/old", "[Seek]",
                            "Seek_Num=1", "Seek_1=金币[n]", "Seek_1cmd=!load"}));
    const std::string second = folder_.Write(
        "second.ini", Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=金币*", "cmd=/new", "[Seek]",
                             "Seek_Num=2", "Seek_1=金币[a]", "Seek_2=金币[b]"}));
    for (bool prefilter : {true, false}) {
        SCOPED_TRACE(prefilter ? "prefilter" : "every pattern");
        engine->SetPrefilter(prefilter);
        host.Ui([&] {
            ASSERT_TRUE(engine->LoadScript(first, "", ""));
            engine->TriggersEnabled = true;
        });
        host.Variables.clear();
        host.Interpret = [&](const std::string& command, int) {
            if (command == "!load")
                engine->LoadScript(second, "", "");
            return 1;
        };
        EXPECT_TRUE(Line("金币12"));
        EXPECT_EQ(host.Variables["n"], "12");
        EXPECT_EQ(host.Variables.count("a"), 0u); // at a position the line has passed
        EXPECT_EQ(host.Variables["b"], "12");
        EXPECT_EQ(engine->FiredRecord().Cmd, Strings{"/new"});
    }
}

TEST_F(MatchLine, VariablePatternFollowsTheVariable)
{
    Load(Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=V@[who]走了过来", "cmd=/hi"}));
    host.Variables["who"] = "张三";
    EXPECT_TRUE(Line("张三走了过来"));
    EXPECT_FALSE(Line("李四走了过来"));
    host.Ui([&] { host.Variables["who"] = "李四"; });
    EXPECT_TRUE(Line("李四走了过来"));
    host.Ui([&] { host.Variables.erase("who"); });
    EXPECT_TRUE(Line("走了过来了"));
}

// Half an expansion is no pattern: it is not tested, and nothing is printed
// that the triggers would read again.
TEST_F(MatchLine, AVariablePatternWhoseExpansionABoundStoppedMatchesNothing)
{
    Load(Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=V@[who]走了过来", "cmd=/hi"}));
    host.Ui([&] { host.Unbounded = {"who"}; });
    // Left as it stands, "[who]" would be a class taking the 'w'.
    EXPECT_FALSE(Line("w走了过来"));
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(host.Entries("print:").empty());
    EXPECT_TRUE(host.Entries("raw:").empty());
}

TEST_F(MatchLine, RouteStepsWrapAroundAndTheLastRunsAtOnce)
{
    Load(Lines({"[Setting]"}));
    host.Ui([&] {
        for (const char* name : {"A", "B", "C"}) {
            CommandRecord step;
            step.Msg = name;
            step.Cmd = {std::string("/to") + name};
            step.Tmr = 300;
            engine->Script.RouteSteps.Append(step);
        }
        engine->Script.RouteSteps.Cursor = 0;
        engine->CurrentSet = AutomationEngine::kRouteSet;
    });
    EXPECT_TRUE(Line("B"));
    EXPECT_EQ(engine->Script.RouteSteps.Cursor, 1);
    EXPECT_TRUE(Line("A")); // found again in the pass from the start
    EXPECT_EQ(engine->Script.RouteSteps.Cursor, 0);
    EXPECT_TRUE(Runs().empty()); // fired steps wait for their delay
    EXPECT_TRUE(Line("C"));
    EXPECT_EQ(Runs(), Strings{"/toC@300"}); // the last step ran on this thread
    Advance(300);
    EXPECT_EQ(Runs(), (Strings{"/toC@300", "/toA@300"})); // the newer firing replaced B's
}

TEST_F(MatchLine, AHeaderEndsAWalk)
{
    Load(kSets);
    host.Ui([&] {
        CommandRecord step;
        step.Msg = "进入树林";
        engine->Script.RouteSteps.Append(step);
        engine->CurrentSet = AutomationEngine::kRouteSet;
        engine->PreviousSet = 1;
    });
    Line("进入树林");
    EXPECT_EQ(engine->CurrentSet, 0);
    EXPECT_EQ(engine->PreviousSet, 1);
    EXPECT_EQ(engine->Script.RouteSteps.Count, 0);
}

TEST_F(MatchLine, ABadPatternIsNamedOnLoad)
{
    const std::string path = folder_.Write("bad.ini", Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=R(x"}));
    host.Ui([&] { ASSERT_TRUE(engine->LoadScript(path, "", "")); });
    EXPECT_EQ(host.Entries("print:"), Strings{"【系统】脚本[Share_1]的模式无法使用：(x\n"});
}

TEST_F(MatchLine, TheFirstNamingPreparesAScriptWithoutAName)
{
    Load(Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=$Name的*", "cmd=/hi $ID", "[Nosell]", "Nosell_NUM=1",
                "Nosell_1=$Name的$tie", "[Setting]", "TransObj=符"}));
    EXPECT_FALSE(Line("小明的刀"));
    host.Ui([&] { EXPECT_TRUE(engine->NameScript("小明", "xm")); });
    EXPECT_TRUE(Line("小明的刀"));
    EXPECT_EQ(Runs(), Strings{"/hi xm@0"});
    EXPECT_EQ(engine->Script.Nosell, Strings{"小明的符"});
    host.Ui([&] { EXPECT_FALSE(engine->NameScript("别人", "x")); });
    EXPECT_EQ(engine->Script.Name, "小明");
}

TEST_F(MatchLine, FiltersDropLinesThatTheyMatchAtTheStart)
{
    Load(Lines({"[Filter]", "Filter_Num=1", "Filter_1=【闲聊】*"}));
    EXPECT_TRUE(engine->IsFiltered("【闲聊】某人：你好\n"));
    EXPECT_FALSE(engine->IsFiltered("某人【闲聊】\n"));
}

} // namespace

}  // namespace pellor
