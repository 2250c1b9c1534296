#pragma once
// Walking to a named room one "go" per room along the shortest route of
// the room table, clocked by one timer. Everything runs on one thread.
#include "kestrin/walk/RoomTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

class AutoPath {
public:
    // What the walk needs of the program around it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual void Print(const std::string& gbkLine) = 0;
        virtual void SendCommandLine(const std::string& gbkLine) = 0;
        // False when there is no window to own the timer.
        virtual bool SetTimer(int periodMs) = 0;
        virtual void KillTimer() = 0;
        // Stops the scene's own walk to an exit, so it sends no "go" itself.
        virtual void ClearPendingExitWalk() = 0;
        virtual bool ImagesHidden() const = 0;
        virtual uint32_t NowMs() const = 0;
        // rooms.dat to read, empty when none is found.
        virtual std::string RoomsFile() const = 0;
    };

    static constexpr int kStepTimerMs = 200;
    static constexpr int kSettleMs = 1000;
    static constexpr int kSettleTextOnlyMs = 1500;
    static constexpr uint32_t kSceneChangeLimitMs = 10000;
    // Steps from one room that bring the player back to it before the walk gives up.
    static constexpr int kFailedStepMax = 3;

    explicit AutoPath(Host& host) : host_(host) {}

    // Typed text; non-zero when it was a walking command and must not be sent.
    int AutoPathCommand(const char* line);
    int AutoPathStart(const std::string& place);
    void AutoPathCancel(bool say);
    bool AutoPathIsActive() const { return active_; }
    int AutoPathOnSceneEntered(const char* name, const char* id, bool inFight);
    void AutoPathOnTimer();

    // The map window's preview: steps, 0 when already there, -1 no route, -2 walking.
    int PlanRoute(const std::string& place);
    const std::vector<std::string>& RouteNames() const { return route_; }
    // "step/total target" while walking, empty otherwise.
    std::string RouteProgressText() const;

    // The scene's stored room name and id.
    void SetCurrentRoom(const std::string& name, const std::string& id) { roomName_ = name, roomId_ = id; }
    const std::string& CurrentRoomName() const { return roomName_; }
    const std::string& CurrentRoomName2() const { return roomId_; }

    int State() const { return state_; }
    const std::string& StepTarget() const { return stepTarget_; }
    const std::string& Destination() const { return destination_; }

private:
    void Print(const std::string& line) { if (!line.empty()) host_.Print(line); }
    bool ReloadRooms();
    int RouteNextRoom(const std::string& name, std::string& next) const;
    void AutoPathStep();
    void AutoPathSendGo(const std::string& room);
    void AutoPathArrived();
    void Fail(const std::string& line);
    void PrintNotFound();

    Host& host_;
    RoomTable rooms_;
    std::vector<std::string> route_;
    bool active_ = false;
    int state_ = 0;  // 0 ready to step, 2 a "go" awaits its scene change
    uint32_t stamp_ = 0;
    std::string stepTarget_, destination_;
    int stepIndex_ = 0, totalSteps_ = 0;
    std::string roomName_, roomId_;
    std::string lastStepFrom_;
    int failedSteps_ = 0;
};

}  // namespace kestrin
