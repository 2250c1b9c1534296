/*
 * Checks what happens between a matching line and the commands it runs: delays, repeats, pauses,
 * targets, replacement by newer firings, captain mode and the loop. A test loads a script, feeds
 * text through Line, moves the virtual clock with Advance and compares what the host logged as
 * "command@delay". Line settles the engine's threads before it returns, so commands without a
 * delay can be checked right after it. Load clears the log, which leaves only what the test itself
 * causes.
 */
#include "pellor/automation/engine/tests/EngineFixture.h"

namespace pellor {

namespace {

using Strings = std::vector<std::string>;

class Firing : public EngineFixture {
public:
    // Numbers the sections from 1 in list order and writes their count first. Each string holds
    // the lines below its header and must end in a newline, or the next header would join its last
    // line.
    void LoadShared(std::initializer_list<std::string> sections)
    {
        std::string text = "[Setting]\nTrigerShareNum=" + std::to_string(sections.size()) + "\n";
        int n = 0;
        for (const std::string& s : sections)
            text += "[Share_" + std::to_string(++n) + "]\n" + s;
        Load(text);
    }
};

TEST_F(Firing, ZeroDelayRunsAtOnceAndADelayRunsWhenItIsDue)
{
    LoadShared({"msg=快\ncmd=/now\n", "msg=慢\ncmd=/later\ntmr=500\n"});
    Line("快");
    EXPECT_EQ(Runs(), Strings{"/now@0"});
    // TimerId is back at 0 once no firing is waiting.
    EXPECT_EQ(engine->TimerId.load(), 0u); // done
    Line("慢");
    // The two steps pin the due time to the millisecond: nothing at 499, the command at 500.
    Advance(499);
    EXPECT_EQ(Runs(), Strings{"/now@0"});
    Advance(1);
    EXPECT_EQ(Runs(), (Strings{"/now@0", "/later@500"}));
}

// Runs fall at 500, 1000 and 1500 ms after the line. The last 2000 ms would hold four more if
// switching triggers off left the firing alive.
TEST_F(Firing, ARepeatingTriggerRunsEveryDelayUntilTriggersGoOff)
{
    LoadShared({"msg=练\ncmd=/practise\ntmr=500\ntlp=1\n"});
    Line("练");
    Advance(500);
    EXPECT_EQ(Runs().size(), 1u);
    Advance(499);
    EXPECT_EQ(Runs().size(), 1u);
    Advance(1);
    Advance(500);
    EXPECT_EQ(Runs().size(), 3u);
    host.Ui([&] { engine->ToggleTriggers(); });
    Advance(2000);
    EXPECT_EQ(Runs().size(), 3u);
    EXPECT_EQ(engine->TimerId.load(), 0u);
}

// The second line comes at 1000 ms, halfway through the pause that would end at 2000. "/c" is due
// at 1300, and the long last step goes well past 2000 to show that the paused rest of the first
// firing was dropped.
TEST_F(Firing, ANewerFiringStopsAPauseAndRunsAfterItsOwnDelay)
{
    LoadShared({"msg=一\ncmd=/a;#2000;/b\n", "msg=二\ncmd=/c\ntmr=300\n"});
    Line("一");
    EXPECT_EQ(Runs(), Strings{"/a@0"});
    Advance(1000);
    Line("二");
    Advance(299);
    EXPECT_EQ(Runs(), Strings{"/a@0"});
    Advance(5000);
    EXPECT_EQ(Runs(), (Strings{"/a@0", "/c@300"})); // "/b" never ran
}

// "/a" runs at 100 and 200 ms. The line at 250 ends the repetition before the third run at 300,
// and "/b" has no delay.
TEST_F(Firing, ANewerFiringReplacesARepeatingOne)
{
    LoadShared({"msg=一\ncmd=/a\ntmr=100\ntlp=1\n", "msg=二\ncmd=/b\n"});
    Line("一");
    Advance(250);
    Line("二");
    Advance(1000);
    EXPECT_EQ(Runs(), (Strings{"/a@100", "/a@100", "/b@0"}));
}

// "#355" is cut to 350 ms, so "/b" is still absent at 349 and runs at 350. Its entry reads "@0"
// because the log gives the trigger's delay, not the pause.
TEST_F(Firing, PausesCountWholeTensOfMilliseconds)
{
    LoadShared({"msg=停\ncmd=#5;/a;#355;/b\n"});
    Line("停");
    EXPECT_EQ(Runs(), Strings{"/a@0"}); // "#5" pauses not at all
    Advance(349);
    EXPECT_EQ(Runs().size(), 1u);
    Advance(1);
    EXPECT_EQ(Runs(), (Strings{"/a@0", "/b@0"}));
}

// Targets pair with commands by position, and the empty second entry keeps its place: without it
// "狼" would move up to "/cast b". A missing target skips its own command, not those before it.
TEST_F(Firing, EachTargetBelongsToItsCommandAndAMissingOneSkipsIt)
{
    LoadShared({"msg=打\ncmd=/cast a;/cast b;/cast c\nobj=$ID;;狼\n"});
    host.MissingTargets = {"狼"};
    Line("打");
    EXPECT_EQ(host.Entries("target:"), (Strings{"$ID", "", "狼"}));
    EXPECT_EQ(Runs(), (Strings{"/cast a@0", "/cast b@0"}));
}

// "/stop" runs at 200 and again at 400, since the failure ends one pass and not the repetition.
// "/never" is not reached in either pass.
TEST_F(Firing, ACommandAnswered0EndsThatRunButARepeatComesBack)
{
    LoadShared({"msg=断\ncmd=/stop;/never\ntmr=200\ntlp=1\n"});
    host.FailingCommands = {"/stop"};
    Line("断");
    Advance(400);
    EXPECT_EQ(Runs(), (Strings{"/stop@200", "/stop@200"}));
}

// The second load replaces the script while "/old1" and "/old2" still wait. They must come from a
// copy held by the firing, because the record they were read from is gone by the time they are
// due.
TEST_F(Firing, AReloadLeavesThePendingFiringItsOwnCopy)
{
    LoadShared({"msg=旧\ncmd=/old1;/old2\ntmr=500\n"});
    Line("旧");
    LoadShared({"msg=新\ncmd=/new\n"});
    host.Ui([&] { engine->TriggersEnabled = true; });
    Advance(500);
    EXPECT_EQ(Runs(), (Strings{"/old1@500", "/old2@500"}));
}

// A trigger that fires again replaces its own waiting firing: the delay
// counts from the newer line, and the commands run once.
TEST_F(Firing, TheSameTriggerFiredAgainRestartsItsDelay)
{
    LoadShared({"msg=慢\ncmd=/later\ntmr=500\n"});
    Line("慢");
    Advance(300);
    Line("慢");
    // This ends 799 ms after the first line, past its original due time of 500 and 1 ms short of
    // the new one at 800.
    Advance(499);
    EXPECT_TRUE(Runs().empty());
    Advance(1);
    EXPECT_EQ(Runs(), Strings{"/later@500"});
    Advance(5000);
    EXPECT_EQ(Runs().size(), 1u);
}

// What a firing runs is the record as it reads when it fires, also after
// the record was changed in place since it fired last.
TEST_F(Firing, ATriggerChangedInPlaceRunsWhatItReadsNow)
{
    LoadShared({"msg=改\ncmd=/old\n", "msg=别\ncmd=/other\ntmr=100\n"});
    // Each case edits one part of a record that has already fired once, so a copy kept from that
    // firing would give the old result. "/ne2" has the length of "/old" and leaves the number of
    // commands alone, so comparing sizes would not notice it.
    struct Change {
        const char* name;
        std::function<void(CommandRecord&)> edit;
        Strings runs;
    } changes[] = {
        {"commands", [](CommandRecord& r) { r.Cmd = {"/new"}; }, {"/new@0"}},
        {"a command's text", [](CommandRecord& r) { r.Cmd[0] = "/ne2"; }, {"/ne2@0"}},
        {"targets", [](CommandRecord& r) { r.Obj = {"狼"}; }, {}},
        {"delay", [](CommandRecord& r) { r.Tmr = 200; }, {"/old@200"}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        host.Ui([&] {
            // Undoes the edit of the case before, so that each case starts from the same record.
            CommandRecord& r = engine->Script.SharedTriggers[0];
            r.Cmd = {"/old"};
            r.Obj.clear();
            r.Tmr = 0;
        });
        // With this target missing, the case that adds "狼" expects no command at all.
        host.MissingTargets = {"狼"};
        Line("改");
        Advance(1000);
        host.ClearLog();
        host.Ui([&] { c.edit(engine->Script.SharedTriggers[0]); });
        Line("改");
        Advance(1000);
        EXPECT_EQ(Runs(), c.runs);
        EXPECT_EQ(engine->FiredRecord().Cmd, engine->Script.SharedTriggers[0].Cmd);
        host.ClearLog();
        Line("别"); // another record fires between
        Advance(1000);
        host.ClearLog();
    }
}

// Firings that replace one another before any is due: the copy of one is
// written over for the next, and keeps nothing of the trigger it held.
TEST_F(Firing, AReplacedCopyWrittenOverForAnotherTriggerKeepsNothingOfTheFirst)
{
    LoadShared({"msg=甲\ncmd=/a1;/a2;/a3\nobj=狼;虎;豹\ntmr=100\n", "msg=乙\ncmd=/b\ntmr=300\n",
                "msg=丙\ncmd=/c1;/c2\ntmr=200\ntlp=1\n"});
    // Every target of the first trigger is missing, so one left behind in a reused copy would
    // suppress "/b" or "/c1", and a leftover "/a2" would show up in the runs.
    host.MissingTargets = {"狼", "虎", "豹"};
    struct Round {
        std::vector<const char*> lines;
        Strings runs; // 400 ms after the last line
        const char* section;
    } rounds[] = {
        {{"甲", "乙", "甲", "乙"}, {"/b@300"}, "Share_2"},
        {{"乙", "甲", "丙", "乙", "甲"}, {}, "Share_1"},
        {{"甲", "丙", "乙", "丙"}, {"/c1@200", "/c2@200", "/c1@200", "/c2@200"}, "Share_3"},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.section);
        for (const char* line : r.lines)
            Line(line);
        EXPECT_EQ(engine->FiredRecord().Section, r.section);
        // Long enough for the slowest trigger, due at 300, and for two passes of the repeating
        // one, at 200 and 400.
        Advance(400);
        EXPECT_EQ(Runs(), r.runs);
        // Switching triggers off ends the repeating firing of the last round. They are switched on
        // again afterwards, so the next round starts with nothing waiting.
        host.Ui([&] { engine->ToggleTriggers(); });
        Advance(1000);
        host.Ui([&] { engine->ToggleTriggers(); });
        host.ClearLog();
    }
}

// One follower is absent, so the command is held back while the engine looks again every 100 ms.
// The second one appears at 1000, just after a check, and is noticed at 1100. The wait does not
// count as delay, hence "@0".
TEST_F(Firing, CaptainModeWaitsForTheFollowersInStepsOf100)
{
    Load(Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=走", "cmd=/go", "[Follow]", "Follow_NUM=2",
                "Follow_1=甲", "Follow_2=乙"}));
    host.Ui([&] {
        engine->CaptainMode = true;
        host.Present = {"甲"};
    });
    Line("走");
    Advance(1000);
    EXPECT_TRUE(Runs().empty());
    host.Ui([&] { host.Present.insert("乙"); });
    Advance(99);
    EXPECT_TRUE(Runs().empty());
    Advance(1);
    EXPECT_EQ(Runs(), Strings{"/go@0"});
}

// The only follower is absent here too, but a fight lifts the wait.
TEST_F(Firing, CaptainModeGoesOnAtOnceInAFight)
{
    Load(Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=走", "cmd=/go", "[Follow]", "Follow_NUM=1", "Follow_1=甲"}));
    host.Ui([&] {
        engine->CaptainMode = true;
        host.Fighting = true;
    });
    Line("走");
    EXPECT_EQ(Runs(), Strings{"/go@0"});
}

TEST_F(Firing, TheTitleShowsTheCommandsOfTheTriggerFiredLast)
{
    std::string title;
    engine->SetCaption = [&](const std::string& t) { title = t; };
    LoadShared({"msg=名\ncmd=/a;/b\n"});
    Line("名");
    // Each command is followed by a semicolon, the last one included.
    EXPECT_EQ(title, "Duskvale客户端 <触>  <当前命令>--> /a;/b;<--");
}

TEST_F(Firing, TheLoopAlternatesEntriesAfterTheirSleep)
{
    Load(Lines({"[Setting]", "CircleNum=2", "[Circle_1]", "cmd=/one", "tmr=600", "[Circle_2]", "cmd=/two", "tmr=600"}));
    host.Ui([&] { engine->StartLoop(); });
    EXPECT_EQ(host.Entries("loop:"), Strings{"on"});
    // An entry's tmr is the sleep before its command: "/one" at 600, "/two" at 1200. The stop at
    // 1500 falls in the sleep before "/one" comes round again.
    Advance(600);
    EXPECT_EQ(Runs(), Strings{"/one@600"});
    Advance(600);
    EXPECT_EQ(Runs(), (Strings{"/one@600", "/two@600"}));
    Advance(300);
    host.Ui([&] { engine->StopLoop(); });
    Advance(5000);
    EXPECT_EQ(Runs().size(), 2u); // off during a sleep: nothing more ran
    host.Ui([&] { engine->ToggleLoop(); });
    // ToggleLoop is called without Line, so the test has to wait for the loop's thread itself
    // before it reads the log.
    ASSERT_TRUE(clock.Settle());
    EXPECT_EQ(Runs(), (Strings{"/one@600", "/two@600", "/one@600"})); // at once, no second sleep
    EXPECT_TRUE(engine->LoopEnabled);
}

// The host is told "off" even though the loop never went on.
TEST_F(Firing, TheLoopWithoutEntriesStaysOff)
{
    Load(Lines({"[Setting]"}));
    host.Ui([&] { engine->StartLoop(); });
    EXPECT_FALSE(engine->LoopEnabled);
    EXPECT_EQ(host.Entries("loop:"), Strings{"off"});
}

// "/one" runs at 100 and the loop then sleeps until 200 before the second entry. The reload at 150
// leaves one entry, so on waking index 1 is past the end: the loop reports it in a box and goes
// back to index 0.
TEST_F(Firing, TheLoopTakesAnEntryThatStillExists)
{
    Load(Lines({"[Setting]", "CircleNum=2", "[Circle_1]", "cmd=/one", "tmr=100", "[Circle_2]", "cmd=/two", "tmr=100"}));
    host.Ui([&] { engine->StartLoop(); });
    Advance(150);
    // A reload that drops the entry the loop sleeps before.
    const std::string path =
        folder_.Write("short.ini", Lines({"[Setting]", "CircleNum=1", "[Circle_1]", "cmd=/new", "tmr=100"}));
    host.Ui([&] {
        engine->Script.SetPath(path);
        engine->Script.Load();
    });
    Advance(100);
    EXPECT_EQ(host.Entries("box:"), Strings{"循环出错"});
    EXPECT_EQ(engine->LoopIndex, 0);
}

TEST_F(Firing, TracesGoToTheConsoleWhenTheDebugSwitchIsOn)
{
    LoadShared({"msg=查\ncmd=/a\n"});
    host.Ui([&] { engine->DebugEcho = true; });
    Line("查");
    const Strings raw = host.Entries("raw:");
    // Guards the indexing below. Only the first two traces and the last are pinned; the "1" in
    // both timer lines is the same firing's number.
    ASSERT_GE(raw.size(), 4u);
    EXPECT_EQ(raw[0], "新触发:查\n");
    EXPECT_EQ(raw[1], "新timer：1,延迟：0ms\n");
    EXPECT_EQ(raw.back(), "Timer完成:1\n");
}

} // namespace

}  // namespace pellor
