// "!go": a route from the room file, its first move and the steps that walk
// the rest as the console prints the rooms entered.
#include "pellor/automation/engine/AutomationEngine.h"

#include "pellor/patterns/SplitString.h"
#include "pellor/automation/engine/WorkerActions.h"
#include "pellor/automation/route/RouteFinder.h"

namespace pellor {

namespace {

constexpr int32_t kMinStepDelayMs = 300;

// Prints at most six names, the first three and the last three, with one ellipsis between them.
// Six rooms print in full; of eight, k = 3 and 4 fall in the gap.
std::string RouteText(const std::vector<RoomNode*>& route)
{
    const std::size_t e = route.size();
    std::string text;
    bool gap = false;
    for (std::size_t k = 0; k < e; ++k) {
        if (k <= 2 || k + 3 >= e) {
            if (k > 0)
                text += "->";
            text += route[k]->name;
        } else if (!gap) {
            text += "->……";
            gap = true;
        }
    }
    return text;
}

} // namespace

bool AutomationEngine::StartWorker(const std::string& command, int delayMs)
{
    return workers_->Start(command, delayMs);
}

void AutomationEngine::GoCommandText(const std::string& command, int delayMs)
{
    // The shortest accepted text has five characters, such as "!go X", so command[3] is in range
    // and substr(4) leaves at least one character of target.
    if (command.size() < 5 || command.compare(0, 3, "!go") != 0 || (command[3] != ' ' && command[3] != '>')) {
        host_.Print("!go命令格式错误。\n", false);
        return;
    }
    const int flags = command[3] == ' ' ? RouteFinder::kByName1 : RouteFinder::kByName1 | RouteFinder::kWalkOnly;
    GoCommand(command.substr(4), delayMs, flags);
}

void AutomationEngine::GoCommand(const std::string& target, int delayMs, int flags)
{
    const std::string noRoute = "找不到从此处到$HIR" + target + "$COM的路径。\n";
    if (host_.InFight()) {
        host_.Print(noRoute + "战斗中无法寻路。\n", false);
        return;
    }
    RouteFinder finder(Rooms);
    const std::vector<RoomNode*> route = finder.FindRoute(host_.CurrentRoomName(), target, host_.Player(), flags);
    // The route includes its starting room, so a single room means the player is already there.
    // Past this test and the next, route[1] exists.
    if (route.size() == 1) {
        host_.Print("已经到达" + target + "。\n", false);
        return;
    }
    if (route.empty()) {
        host_.Print(noRoute, false);
        return;
    }
    std::vector<std::string> moves;
    SplitString(route[0]->StepCommandTo(route[1]), moves, ';');
    for (const std::string& move : moves)
        if (host_.ExecuteCommand(move, 0) == 0)
            break;
    Script.RouteSteps.Clear();
    // A second route begun during the first must not save kRouteSet as the previous set, or
    // ClearRoute would return to the route set itself.
    if (CurrentSet != kRouteSet) {
        PreviousSet = CurrentSet;
        CurrentSet = kRouteSet;
    }
    const std::size_t e = route.size();
    // Step k waits for the entry into route[k - 1], then moves on to route[k]. For rooms A, B, C
    // the move to B is made above, one step leads from B to C, and the arrival record waits for C.
    // Two rooms need the arrival alone.
    for (std::size_t k = 2; k < e; ++k) {
        CommandRecord step;
        step.Msg = "你进入了" + route[k - 1]->name2 + "。";
        SplitString(route[k - 1]->StepCommandTo(route[k]), step.Cmd, ';');
        step.Tmr = std::max(delayMs, kMinStepDelayMs);
        Script.RouteSteps.Append(std::move(step));
    }
    CommandRecord arrival;
    arrival.Msg = "你进入了" + route[e - 1]->name2 + "。";
    arrival.Cmd = {"!_clearRoute", "!Text 已经到达" + target + "。"};
    arrival.Tmr = 1;
    Script.RouteSteps.Append(std::move(arrival));
    host_.Print("找到路径:" + RouteText(route) + "\n", false);
}

void AutomationEngine::ClearRoute()
{
    // A set chosen since the route began stays current.
    if (CurrentSet == kRouteSet)
        CurrentSet = PreviousSet;
    Script.RouteSteps.Clear();
}

}  // namespace pellor
