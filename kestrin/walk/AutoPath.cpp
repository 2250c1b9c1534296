/*
 * Walks the player to a named place, one room at a time. A typed command resolves the place and
 * plans a route; AutoPathStep then sends one go command and moves state_ to 2, waiting for the
 * scene to change. Entering a scene sets state_ back to 0 and starts a settling timer, whose
 * expiry triggers the next step. The walk ends on arrival, cancellation, a fight, a timeout or too
 * many failed steps.
 */
#include "kestrin/walk/AutoPath.h"

#include "platform/text/TextCodec.h"

#include <cstdio>
#include <strings.h>

namespace kestrin {
using namespace ::platform;

namespace {

bool StartsNoCase(std::string_view s, std::string_view prefix)
{
    // The length is checked first because a view need not end in a zero, and the comparison could
    // otherwise read past it.
    return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// The format must take the string first and then up to two integers; surplus arguments are
// ignored. Lines are cut at 255 bytes.
std::string Format(const char* format, const std::string& a, int b = 0, int c = 0)
{
    char line[256];
    std::snprintf(line, sizeof line, format, a.c_str(), b, c);
    return line;
}

} // namespace

// Returns 1 when the line was a walking command, even if it failed, and 0 when it is left to
// others. No blank is needed after the prefix: "!gohall" asks for "hall".
int AutoPath::AutoPathCommand(const char* line)
{
    if (!line || !*line)
        return 0;
    const std::string copy = TextCodec::Cut(line, 511);
    const std::string_view text = RoomTable::TrimBlanks(copy);
    if (StartsNoCase(text, "!gostop") || StartsNoCase(text, "!go stop")) {
        if (active_)
            AutoPathCancel(true);
        return 1;
    }
    std::size_t skip;
    if (StartsNoCase(text, "!_go"))
        skip = 4;
    else if (StartsNoCase(text, "!go"))
        skip = 3;
    else
        return 0;
    const std::string place(RoomTable::TrimBlanks(text.substr(skip)));
    if (strcasecmp(place.c_str(), "stop") == 0) {
        if (active_)
            AutoPathCancel(true);
        return 1;
    }
    AutoPathStart(place);
    return 1;
}

// Called for each new request, so edits to the rooms file take effect without a restart.
bool AutoPath::ReloadRooms()
{
    const std::string file = host_.RoomsFile();
    return !file.empty() && rooms_.LoadFile(file);
}

void AutoPath::PrintNotFound()
{
    Print("$HIR【系统】目标不存在！$COM");
    Print("$HIY【系统】可编辑程序目录 rooms.dat 后重试。$COM");
}

int AutoPath::AutoPathStart(const std::string& place)
{
    if (place.empty()) {
        Print("$HIY【系统】你应该先指定一个目标。$COM");
        return 1;
    }
    if (!ReloadRooms()) {
        Print("$HIR【系统】测算路径失败。$COM");
        return 1;
    }
    std::string resolved;
    std::vector<std::string> candidates;
    const int matches = rooms_.ResolvePlace(place, resolved, candidates);
    if (matches == 0) {
        PrintNotFound();
        return 1;
    }
    if (matches > 1) {
        Print("$HIY【系统】多个匹配，请写完整地名：$COM");
        for (const std::string& c : candidates)
            Print(Format("$HIG  !go %s$COM", c));
        return 1;
    }
    if (roomName_.empty() && roomId_.empty()) {
        Print("$HIR【系统】寻路失败。$COM");
        return 1;
    }
    if (roomName_ == resolved || roomId_ == resolved) {
        Print(Format("$HIG【系统】已经到达%s。$COM", resolved));
        return 1;
    }
    // The room file may know the current room by its name or by its id, so the id is tried when
    // the name leads nowhere.
    route_ = rooms_.FindRoute(roomName_, resolved);
    if (route_.empty() && !roomId_.empty() && roomId_ != roomName_)
        route_ = rooms_.FindRoute(roomId_, resolved);
    if (route_.empty()) {
        PrintNotFound();
        return 1;
    }
    destination_ = resolved;
    active_ = true;
    state_ = 0;
    stepIndex_ = 0;
    failedSteps_ = 0;
    lastStepFrom_.clear();
    // The route includes the starting room: four rooms are three steps.
    totalSteps_ = route_.size() > 1 ? static_cast<int>(route_.size()) - 1 : 1;
    Print(Format("$HIY【系统】开始自动寻路 -> %s (%d)$COM", destination_, totalSteps_));
    AutoPathStep();
    return 1;
}

void AutoPath::AutoPathCancel(bool say)
{
    active_ = false;
    state_ = 0;
    destination_.clear();
    stepTarget_.clear();
    route_.clear();
    stepIndex_ = totalSteps_ = 0;
    host_.KillTimer();
    host_.ClearPendingExitWalk();
    if (say)
        Print("$HIY【系统】已取消自动寻路。$COM");
}

// Returns 1 with the following room in next, 0 for the last room and -1 for a room off the route;
// next is left alone in the last two cases. On the route A, B, C, room B gives C and room C gives
// 0.
int AutoPath::RouteNextRoom(const std::string& name, std::string& next) const
{
    for (std::size_t i = 0; i < route_.size(); ++i) {
        if (route_[i] != name)
            continue;
        if (i + 1 == route_.size())
            return 0;
        next = route_[i + 1];
        return 1;
    }
    return -1;
}

// Unlike AutoPathCancel it keeps the route and stepTarget_, which the timer handler still prints
// after a timeout.
void AutoPath::Fail(const std::string& line)
{
    active_ = false;
    state_ = 0;
    host_.KillTimer();
    Print(line);
}

// The position is looked up in the route anew each time, not taken from stepIndex_, which serves
// the progress display. A player who lands further along the route simply goes on from there.
void AutoPath::AutoPathStep()
{
    if (!active_)
        return;
    std::string next;
    std::string from = roomName_;
    int found = RouteNextRoom(roomName_, next);
    if (found < 0 && !roomId_.empty()) {
        from = roomId_;
        found = RouteNextRoom(roomId_, next);
    }
    if (found == 0) {
        AutoPathArrived();
        return;
    }
    if (found < 0) {
        Fail("$HIR【系统】寻路失败。$COM");
        return;
    }
    // A step that put the player back where it started failed; a server
    // that keeps refusing the exit must not keep the walk going forever.
    failedSteps_ = from == lastStepFrom_ ? failedSteps_ + 1 : 0;
    lastStepFrom_ = from;
    // The first try from a room counts as 0, so a room gets kFailedStepMax tries in a row before
    // the walk is given up.
    if (failedSteps_ >= kFailedStepMax) {
        Fail("$HIR【系统】寻路失败。$COM");
        return;
    }
    stepTarget_ = TextCodec::Cut(next, RoomTable::kNameMax);
    Print(Format("$HIY【系统】-> %s (%d/%d)$COM", next, stepIndex_ + 1, totalSteps_));
    AutoPathSendGo(next);
    host_.SetTimer(kStepTimerMs);
}

void AutoPath::AutoPathSendGo(const std::string& room)
{
    if (room.empty())
        return;
    host_.ClearPendingExitWalk();
    host_.SendCommandLine(TextCodec::Cut("go 0 " + room, 254));
    state_ = 2;
    stamp_ = host_.NowMs();
}

void AutoPath::AutoPathOnTimer()
{
    if (!active_) {
        host_.KillTimer();
        return;
    }
    // While a scene change is pending, the timer just polls the time limit and arms itself again.
    // In state 0 the settling time is over and the next step is due.
    if (state_ == 2) {
        if (host_.NowMs() - stamp_ > kSceneChangeLimitMs) {
            Fail("$HIR【系统】切换场景失败，寻路中断。$COM");
            if (!stepTarget_.empty())
                Print(Format("$HIY【系统】出口: %s$COM", stepTarget_));
        } else {
            host_.SetTimer(kStepTimerMs);
        }
        return;
    }
    AutoPathStep();
}

int AutoPath::AutoPathOnSceneEntered(const char* name, const char* id, bool inFight)
{
    if (!active_)
        return 0;
    (void)name, (void)id;
    // Cancelled silently, so that the line about the fight is the one message shown.
    if (inFight) {
        AutoPathCancel(false);
        Print("$HIY【系统】进入战斗，自动寻路已停止。$COM");
        return 1;
    }
    state_ = 0;
    ++stepIndex_;
    stepTarget_.clear();
    host_.ClearPendingExitWalk();
    stamp_ = host_.NowMs();
    host_.SetTimer(host_.ImagesHidden() ? kSettleTextOnlyMs : kSettleMs);
    return 1;
}

void AutoPath::AutoPathArrived()
{
    active_ = false;
    state_ = 0;
    host_.KillTimer();
    host_.ClearPendingExitWalk();
    Print(Format("$HIG【系统】已经到达%s。$COM", destination_.empty() ? roomName_ : destination_));
}

// Returns the number of steps, 0 when already there, -1 without a usable route and -2 during a
// walk. It stores its result in route_, which a running walk still needs, hence the refusal.
int AutoPath::PlanRoute(const std::string& place)
{
    if (active_)
        return -2;
    if (place.empty() || !ReloadRooms())
        return -1;
    std::string resolved;
    std::vector<std::string> candidates;
    if (rooms_.ResolvePlace(place, resolved, candidates) != 1)
        return -1;
    if (roomName_.empty() && roomId_.empty())
        return -1;
    if (roomName_ == resolved || roomId_ == resolved)
        return 0;
    route_ = rooms_.FindRoute(roomName_, resolved);
    if (route_.empty() && !roomId_.empty() && roomId_ != roomName_)
        route_ = rooms_.FindRoute(roomId_, resolved);
    if (route_.size() < 2)
        return -1;
    return static_cast<int>(route_.size()) - 1;
}

// stepIndex_ counts finished steps, so 1 is added: at the start of a three-step walk the text is
// "1/3" and the target room. The room is left out while the scene settles.
std::string AutoPath::RouteProgressText() const
{
    if (!active_)
        return {};
    char text[160];
    if (!stepTarget_.empty())
        std::snprintf(text, sizeof text, "%d/%d %s", stepIndex_ + 1, totalSteps_, stepTarget_.c_str());
    else
        std::snprintf(text, sizeof text, "%d/%d", stepIndex_ + 1, totalSteps_);
    return text;
}

}  // namespace kestrin
