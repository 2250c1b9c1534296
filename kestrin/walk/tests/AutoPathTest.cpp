/*
 * Drives AutoPath through a fake host that records printed and sent lines and exposes the clock
 * and the timer interval as plain fields. The walker finds its rooms by reading a small table that
 * the host writes to a temporary file. No timer fires by itself, so a test plays the game's part:
 * it enters a room, then calls AutoPathOnTimer to make the walker take its next step. State,
 * RouteProgressText, the timer value and the recorded lines show where the walk stands between
 * these calls.
 */
#include "kestrin/walk/AutoPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kestrin {

namespace {

// A line of rooms 村口 -> 小路 -> 后院, back and forth, and a one-way 客栈.
constexpr const char* kRooms =
    "[1]\nName1=村口\nName2=cunkou\nOut1=小路\nOut2=客栈\n"
    "[2]\nName1=小路\nOut1=村口\nOut2=后院\n"
    "[3]\nName1=后院\nOut1=小路\n"
    "[4]\nName1=客栈\n"
    "[5]\nName1=扬州北门\n[6]\nName1=扬州南门\n";

// The timer field holds the last interval asked for and goes back to 0 in KillTimer, so the tests
// read 0 as "no timer running".
class RecordingHost : public AutoPath::Host {
public:
    RecordingHost()
    {
        // The process id keeps test processes running side by side apart. Hosts within one process
        // share the path: each constructor writes the file afresh, and removing a file that is
        // already gone is not an error.
        file = (std::filesystem::temp_directory_path() / ("walk" + std::to_string(getpid()) + ".dat")).string();
        // The temporary stream closes at the end of this statement, so the table is complete on
        // disk before a walker reads it.
        std::ofstream(file) << kRooms;
    }
    ~RecordingHost() override { std::filesystem::remove(file); }
    void Print(const std::string& line) override { printed.push_back(line); }
    void SendCommandLine(const std::string& line) override { sent.push_back(line); }
    // The comma operator stores the interval and then yields true, so a request for a timer is
    // always granted.
    bool SetTimer(int ms) override { return timer = ms, true; }
    void KillTimer() override { timer = 0; }
    void ClearPendingExitWalk() override { ++exitWalkClears; }
    bool ImagesHidden() const override { return textOnly; }
    uint32_t NowMs() const override { return now; }
    std::string RoomsFile() const override { return file; }

    std::string file;
    std::vector<std::string> printed, sent;
    int timer = 0, exitWalkClears = 0;
    bool textOnly = false;
    uint32_t now = 5000;
};

// The host is declared before the walker because the walker is constructed with a reference to it
// and has to be destroyed first.
struct Rig {
    RecordingHost host;
    AutoPath walk{host};
    // Sets the current room first and then reports the scene, so both agree when the walker
    // handles the entry. It runs no timer tick; a test that wants the next step calls
    // AutoPathOnTimer itself.
    void Enter(const char* name, const char* id, bool fight = false)
    {
        walk.SetCurrentRoom(name, id);
        walk.AutoPathOnSceneEntered(name, id, fight);
    }
    std::string Last() const { return host.printed.empty() ? "" : host.printed.back(); }
};

// Deriving from Rig lets the test bodies use host, walk and Enter directly, with a new set for
// each test.
struct Walk : ::testing::Test, Rig {};

TEST_F(Walk, WalksRoomByRoomAndArrives)
{
    walk.SetCurrentRoom("村口", "cunkou");
    // Blanks around the command and the line ending are dropped: the goal is printed and matched
    // as the bare name.
    EXPECT_EQ(walk.AutoPathCommand("  !go 后院 \r\n"), 1);
    ASSERT_TRUE(walk.AutoPathIsActive());
    EXPECT_EQ(host.printed.at(0), "$HIY【系统】开始自动寻路 -> 后院 (2)$COM");
    EXPECT_EQ(host.printed.at(1), "$HIY【系统】-> 小路 (1/2)$COM");
    EXPECT_EQ(host.sent, std::vector<std::string>{"go 0 小路"});
    // While a sent step waits for its room change the state is 2 and the timer runs at 200 ms.
    // After the room is entered the state is 0 and the interval 1000 ms.
    EXPECT_EQ(walk.State(), 2);
    EXPECT_EQ(host.timer, 200);
    EXPECT_EQ(walk.RouteProgressText(), "1/2 小路");

    walk.AutoPathOnTimer();  // still waiting for the room change
    EXPECT_EQ(host.sent.size(), 1u);
    // Entering the room only changes the state and the interval; the next command goes out on the
    // tick that follows.
    Enter("小路", "xiaolu");
    EXPECT_EQ(walk.State(), 0);
    EXPECT_EQ(host.timer, 1000);
    EXPECT_EQ(walk.RouteProgressText(), "2/2");
    walk.AutoPathOnTimer();
    EXPECT_EQ(host.sent.back(), "go 0 后院");
    Enter("后院", "houyuan");
    // After the last room and one more tick the walk is over: the timer is stopped and no third
    // command has been sent.
    walk.AutoPathOnTimer();
    EXPECT_FALSE(walk.AutoPathIsActive());
    EXPECT_EQ(Last(), "$HIG【系统】已经到达后院。$COM");
    EXPECT_EQ(host.timer, 0);
    EXPECT_EQ(host.sent.size(), 2u);
}

// Covers lines that must not start a walk. A result of 0 leaves the line to others and prints
// nothing; 1 means it was taken, even when there was nothing to do, as with a stop while no walk
// is active.
TEST_F(Walk, TypedCommands)
{
    walk.SetCurrentRoom("村口", "cunkou");
    // A partial name that fits two rooms lists the full names as ready commands. The full name
    // 扬州北门 is in the table, but no exit leads there, so it gets the same answer as an unknown
    // place.
    struct Case {
        const char* line;
        int taken;
        std::vector<std::string> printed;
    } cases[] = {
        {"say hi", 0, {}},
        {"!go", 1, {"$HIY【系统】你应该先指定一个目标。$COM"}},
        {"!go stop", 1, {}},
        {"!GOSTOP", 1, {}},
        {"!go 村口", 1, {"$HIG【系统】已经到达村口。$COM"}},
        {"!_go cunkou", 1, {"$HIG【系统】已经到达cunkou。$COM"}},
        {"!go 洛阳", 1, {"$HIR【系统】目标不存在！$COM", "$HIY【系统】可编辑程序目录 rooms.dat 后重试。$COM"}},
        {"!go 扬州", 1, {"$HIY【系统】多个匹配，请写完整地名：$COM", "$HIG  !go 扬州北门$COM", "$HIG  !go 扬州南门$COM"}},
        {"!go 扬州北门", 1, {"$HIR【系统】目标不存在！$COM", "$HIY【系统】可编辑程序目录 rooms.dat 后重试。$COM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The rows share one walker and host, so the lines of the row before have to go first.
        host.printed.clear();
        EXPECT_EQ(walk.AutoPathCommand(c.line), c.taken);
        EXPECT_EQ(host.printed, c.printed);
        EXPECT_FALSE(walk.AutoPathIsActive());
        EXPECT_TRUE(host.sent.empty());
    }
    // With no current room there is no start to plan from, and even a known goal ends in the
    // general failure message.
    walk.SetCurrentRoom("", "");
    host.printed.clear();
    walk.AutoPathCommand("!go 后院");
    EXPECT_EQ(host.printed, std::vector<std::string>{"$HIR【系统】寻路失败。$COM"});
}

TEST_F(Walk, StopsOnCancelFightLostAndTimeout)
{
    // Each act gets a rig already walking from 村口 to 后院 and has to end that walk; tail holds the
    // last lines it must print.
    struct Case {
        const char* name;
        std::function<void(Rig&)> act;
        std::vector<std::string> tail;
    } cases[] = {
        {"gostop", [](Rig& w) { w.walk.AutoPathCommand("!gostop"); }, {"$HIY【系统】已取消自动寻路。$COM"}},
        {"fight", [](Rig& w) { w.Enter("小路", "xiaolu", true); }, {"$HIY【系统】进入战斗，自动寻路已停止。$COM"}},
        {"put off the route",
         [](Rig& w) {
             // 客栈 has no exits in the table, so no route leads from it to 后院.
             w.Enter("客栈", "kezhan");
             w.walk.AutoPathOnTimer();
         },
         {"$HIR【系统】寻路失败。$COM"}},
        {"no room change for ten seconds",
         [](Rig& w) {
             // The limit must be exceeded, not just reached: the clock starts at 5000, so at 15000
             // the walk is still active and at 15001 it stops.
             w.host.now += 10000;
             w.walk.AutoPathOnTimer();
             EXPECT_TRUE(w.walk.AutoPathIsActive());
             w.host.now += 1;
             w.walk.AutoPathOnTimer();
         },
         {"$HIR【系统】切换场景失败，寻路中断。$COM", "$HIY【系统】出口: 小路$COM"}},
        {"the same room again and again",
         [](Rig& w) {
             // Each round reports the start room again instead of the next one. The bound of 10
             // ends the loop even if the walker never gives up.
             for (int i = 0; i < 10 && w.walk.AutoPathIsActive(); ++i) {
                 w.Enter("村口", "cunkou");
                 w.walk.AutoPathOnTimer();
             }
             // The count includes the first command, which AutoPathStart sent before the loop.
             EXPECT_EQ(w.host.sent.size(), static_cast<std::size_t>(AutoPath::kFailedStepMax));
         },
         {"$HIR【系统】寻路失败。$COM"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig of its own gives each case a fresh clock, timer and list of sent lines.
        Rig w;
        w.walk.SetCurrentRoom("村口", "cunkou");
        w.walk.AutoPathStart("后院");
        ASSERT_TRUE(w.walk.AutoPathIsActive());
        // Drops the lines printed by the start, so only those caused by the act are compared.
        w.host.printed.clear();
        c.act(w);
        EXPECT_FALSE(w.walk.AutoPathIsActive());
        EXPECT_EQ(w.walk.State(), 0);
        EXPECT_EQ(w.host.timer, 0);
        // Step lines may come first; the walk ends with the case's lines.
        ASSERT_GE(w.host.printed.size(), c.tail.size());
        EXPECT_EQ(std::vector<std::string>(w.host.printed.end() - c.tail.size(), w.host.printed.end()), c.tail);
        // A late tick after the stop must not send another step.
        const std::size_t sent = w.host.sent.size();
        w.walk.AutoPathOnTimer();
        EXPECT_EQ(w.host.sent.size(), sent);
    }
}

TEST_F(Walk, TextOnlySettlesLongerAndPreviewPlansWithoutWalking)
{
    host.textOnly = true;
    walk.SetCurrentRoom("后院", "houyuan");
    // The result counts steps, not rooms: four rooms make 3. It is 0 when already at the goal and
    // -1 for an unreachable or empty one.
    EXPECT_EQ(walk.PlanRoute("客栈"), 3);
    EXPECT_EQ(walk.RouteNames(), (std::vector<std::string>{"后院", "小路", "村口", "客栈"}));
    EXPECT_EQ(walk.PlanRoute("后院"), 0);
    EXPECT_EQ(walk.PlanRoute("扬州北门"), -1);
    EXPECT_EQ(walk.PlanRoute(""), -1);
    EXPECT_TRUE(host.sent.empty());
    walk.AutoPathStart("村口");
    // Planning is refused with -2 while a walk is active.
    EXPECT_EQ(walk.PlanRoute("客栈"), -2);
    Enter("小路", "");
    // With images hidden the pause after entering a room is 1500 ms, against 1000 ms otherwise.
    EXPECT_EQ(host.timer, 1500);
}

} // namespace

}  // namespace kestrin
