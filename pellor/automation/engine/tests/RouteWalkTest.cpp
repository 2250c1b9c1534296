/*
 * Walks routes through the engine from a !go command to arrival, using a generated file of rooms
 * in a line. The fixture's host records what is run and printed, and the tests compare that log
 * with the expected commands. A line naming the next room moves the walk on, and advancing the
 * clock makes the delayed commands due, so the order of Line, Advance and ClearLog inside a test
 * matters.
 */
#include "pellor/automation/engine/tests/EngineFixture.h"

namespace pellor {

namespace {

using Strings = std::vector<std::string>;

class RouteWalk : public EngineFixture {
public:
    // Rooms R1 .. Rn in a line, each printed as "第k间".
    void Rooms(int n)
    {
        std::string file = "[setting]\nNum=" + std::to_string(n) + "\n";
        // Room k leads only to room k+1, by "/ek" followed by "/look". The exit of the last room
        // names a room with no section, so with Rooms(4) the line ends at R4.
        for (int k = 1; k <= n; ++k)
            file += "[" + std::to_string(k) + "]\nNum=1\nName1=R" + std::to_string(k) + "\nName2=第" + std::to_string(k) +
                    "间\nout1=R" + std::to_string(k + 1) + ":/e" + std::to_string(k) + ";/look\n";
        const std::string path = folder_.Write("rooms.ini", file);
        host.Ui([&] { ASSERT_TRUE(engine->LoadRoomFile(path)); });
    }
    void Go(const std::string& command, int delay = 0)
    {
        host.Ui([&] { engine->GoCommandText(command, delay); });
    }
};

TEST_F(RouteWalk, WalksStepByStepAndArrives)
{
    Load(Lines({"[Setting]"}));
    Rooms(4);
    host.Room = "R1";
    host.Interpret = [&](const std::string& command, int) {
        // Arrival issues this command to the host, so the stub has to carry it out for the walk to
        // leave the route set.
        if (command == "!_clearRoute")
            engine->ClearRoute();
        return 1;
    };
    Go("!go R4");
    EXPECT_EQ(Runs(), (Strings{"/e1@0", "/look@0"}));
    EXPECT_EQ(host.Entries("print:"), Strings{"找到路径:R1->R2->R3->R4\n"});
    EXPECT_EQ(engine->CurrentSet, AutomationEngine::kRouteSet);
    host.ClearLog();
    EXPECT_TRUE(Line("你进入了第2间。"));
    // 299 and then 1 bracket the 300 ms that a step waits when !go is given no delay.
    Advance(299);
    EXPECT_TRUE(Runs().empty());
    Advance(1);
    EXPECT_EQ(Runs(), (Strings{"/e2@300", "/look@300"}));
    host.ClearLog();
    EXPECT_FALSE(Line("你进入了第9间。")); // off the route: nothing
    EXPECT_TRUE(Line("你进入了第3间。"));
    Advance(300);
    host.ClearLog();
    EXPECT_TRUE(Line("你进入了第4间。"));
    EXPECT_EQ(Runs(), (Strings{"!_clearRoute@1", "!Text 已经到达R4。@1"}));
    EXPECT_EQ(engine->CurrentSet, ConsoleAutomation::kNoSet);
    EXPECT_EQ(engine->Script.RouteSteps.Count, 0);
}

TEST_F(RouteWalk, Messages)
{
    Load(Lines({"[Setting]"}));
    Rooms(8);
    host.Room = "R1";
    struct Case {
        const char* command;
        bool fight;
        Strings printed;
    } cases[] = {
        {"!go R1", false, {"已经到达R1。\n"}},
        {"!go R99", false, {"找不到从此处到$HIRR99$COM的路径。\n"}},
        {"!go R8", true, {"找不到从此处到$HIRR8$COM的路径。\n战斗中无法寻路。\n"}},
        {"!goR8", false, {"!go命令格式错误。\n"}},
        {"!go", false, {"!go命令格式错误。\n"}},
        {"!go R8", false, {"找到路径:R1->R2->R3->……->R6->R7->R8\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        host.ClearLog();
        host.Fighting = c.fight;
        Go(c.command);
        EXPECT_EQ(host.Entries("print:"), c.printed);
    }
    // These are the steps of the last row above, seven moves from R1 to R8, so a successful !go
    // has to stay last in the table.
    ASSERT_EQ(engine->Script.RouteSteps.Steps.size(), 7u);
    EXPECT_EQ(engine->Script.RouteSteps.Steps[0].Tmr, 300);
    Go("!go>R3", 500);
    ASSERT_EQ(engine->Script.RouteSteps.Steps.size(), 2u);
    EXPECT_EQ(engine->Script.RouteSteps.Steps[0].Tmr, 500);
    // The last step has a delay of 1 whatever delay was asked for, which matches the "@1" of the
    // arrival commands in the walk above.
    EXPECT_EQ(engine->Script.RouteSteps.Steps[1].Tmr, 1);
}

} // namespace

}  // namespace pellor
