#pragma once
// The automation of the text client: the loaded script, the line matcher,
// trigger firing on one runner thread with a deadline queue, command lists,
// the Circle loop, worker actions, the room table and route walking.
//
// Threads: the script, the switches and every client state belong to the
// UI thread; the runner, the loop and the workers reach them only through
// the host's CallOnUi. A firing is told from a stale one by its 64-bit
// generation (TimerId); the runner works on its own snapshot of the fired
// record, so a reload or a newer firing never frees what it runs.
#include "pellor/patterns/CommandList.h"
#include "pellor/patterns/CommandRecord.h"
#include "pellor/patterns/Regex.h"
#include "pellor/automation/engine/AutomationHost.h"
#include "pellor/automation/engine/EngineClock.h"
#include "pellor/automation/engine/ScriptFile.h"
#include "pellor/automation/engine/TriggerPrefilter.h"
#include "pellor/automation/route/RoomTable.h"
#include "pellor/core/dispatch/ConsoleAutomation.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellor {

class WorkerActions;

class AutomationEngine : public ConsoleAutomation {
public:
    static constexpr int32_t kRouteSet = -1;
    // Seek commands that print lines the same Seek takes again end here.
    static constexpr int kMaxMatchDepth = 8;

    AutomationEngine(AutomationHost& host, EngineClock& clock);
    ~AutomationEngine() override;
    AutomationEngine(const AutomationEngine&) = delete;
    AutomationEngine& operator=(const AutomationEngine&) = delete;

    ScriptFile Script;
    int32_t LoopIndex = 0;
    // The generation of the firing that may run now; 0 = none.
    std::atomic<uint64_t> TimerId{0};
    // The trigger fired last (UI thread); the title shows its commands. The
    // copy holds its section, commands, targets and timing, not its pattern.
    const CommandRecord& FiredRecord() const;

    // ---- ConsoleAutomation ----
    void UpdateTitle() override;
    int32_t ClsTime() const override { return Script.ClsTime; }
    bool IsFiltered(const std::string& text) const override;
    bool MatchLine(const std::string& line) override;
    // Through the host to the console's interpreter.
    int ExecuteCommand(const std::string& command, int delayMs);
    bool LoadRoomFile(const std::string& path) override;
    bool LoadScript(const std::string& path, const std::string& name, const std::string& id) override;
    int32_t PreCmdDelay() const override { return Script.PreCmdDelay; }
    std::vector<std::string> TakePreCommands() override;
    std::string ExpandVariables(const std::string& text);
    void ToggleTriggers() override;
    bool WalkingRoute() const override { return CurrentSet == kRouteSet && Script.RouteSteps.Count > 0; }
    void ToggleLoop() override;
    void FreeRoomFile() override { Rooms.Free(); }

    // The first naming of the own character names a script without a Name
    // and prepares it again; false when the script had a Name.
    bool NameScript(const std::string& name, const std::string& id);

    // ---- firing, command lists, the loop (UI thread unless said) ----
    void FireTrigger(const CommandRecord& record);
    // On the calling thread; id 0 is never stale.
    void RunCommandList(CommandList list, uint64_t id);
    void StartLoop();
    void StopLoop();

    // ---- worker actions ----
    // Starts the worker a command names ("!sell", "#G", "!buy", "!Heal",
    // "!Give ", "!Drop", "!for"); false when the command is none of them.
    bool StartWorker(const std::string& command, int delayMs);

    // ---- routes ----
    RoomTable Rooms;
    // "!go <room>" and "!go><room>"; a bad form prints its message.
    void GoCommandText(const std::string& command, int delayMs);
    void GoCommand(const std::string& target, int delayMs, int flags);
    // "!_clearRoute".
    void ClearRoute();

    // Tests and the benchmark compare matching with and without it.
    void SetPrefilter(bool on) { prefilterOn_ = on; }
    // The prefilter's databases compile after the load returns, lines
    // matching meanwhile as they will then. True once they have (UI thread).
    bool WaitPrefilterReady(std::chrono::milliseconds timeout) const { return prefilter_.WaitReady(timeout); }
    // Whoever edits the script's patterns in place says so here (a load
    // through the engine does it itself).
    void ScriptChanged() { ++scriptEdits_; }

    AutomationHost& Host() { return host_; }
    EngineClock& Clock() { return clock_; }
    bool Stopping() const { return stopping_.load(); }
    // Generations handed out so far: grows with every firing, also with
    // those that have completed since.
    uint64_t Firings() const { return lastGeneration_.load(); }
    // A trace line when the debug switch is on (any thread).
    void Trace(const std::string& text);

private:
    // The runnable part of a fired record, copied for the runner.
    struct FiredCopy : CommandRecord {
        bool taken = false; // by the runner (under queueMutex_): never written over then
    };
    struct Firing {
        uint64_t generation = 0;
        int64_t due = 0;
        std::shared_ptr<FiredCopy> record; // null: none
    };
    struct Scratch {
        std::vector<uint32_t> hits;
    };

    bool RecordMatches(const std::string& line, const RegexHandle& compiled, const std::string& text,
                       Regex::Run run = Regex::Run::AsCompiled);
    // Indexes of a group to test in order: all, or the prefilter's choice.
    TriggerPrefilter::Cursor Candidates(std::size_t group, std::size_t size, const std::string& line,
                                        Scratch& scratch, uint32_t from = 0);
    bool PrefilterCurrent() const;
    void BuildPrefilter();
    void EnsurePrefilter();
    void MatchExperience(const std::string& line);
    void MatchSeek(const std::string& line, Scratch& scratch);
    bool MatchRouteSteps(const std::string& line);
    void ReportBadPatterns();

    // A copy of the record's runnable part for the runner (UI thread).
    std::shared_ptr<FiredCopy> Snapshot(const CommandRecord& record);
    void RunnerLoop();
    void RunFiring(const Firing& firing);
    void LoopThreadProc();
    void WaitResume(uint64_t seen);
    bool OnUi(const std::function<void()>& call) { return !stopping_ && host_.CallOnUi(call); }

    AutomationHost& host_;
    EngineClock& clock_;
    std::atomic<bool> stopping_{false};
    std::array<RegexHandle, 6> expPatterns_;
    std::vector<std::pair<std::string, std::string>> badPatterns_;

    // The prefilter of the loaded script: group 0 headers, 1 shared
    // triggers, 2 captures, 3 filters, 4 + j the triggers of set j.
    bool prefilterOn_ = true;
    TriggerPrefilter prefilter_;
    uint64_t scriptEdits_ = 1; // the prefilter was built for builtFor_
    uint64_t builtFor_ = 0;
    mutable std::vector<uint32_t> filterHits_;
    int matchDepth_ = 0;
    std::vector<Scratch> scratch_;

    // The copy of the record fired last (UI thread): the same trigger fired
    // again, unchanged, hands it out again. A copy that waited and was
    // replaced before the runner took it is written over for the next
    // firing instead of being freed and allocated anew (UI thread).
    std::shared_ptr<FiredCopy> fired_;
    const CommandRecord* firedFrom_ = nullptr; // compared, never read
    std::shared_ptr<FiredCopy> spare_;

    std::mutex queueMutex_;
    // Only the newest firing may run, so one waits at most.
    Firing pending_;
    int64_t runnerWaitsUntil_ = INT64_MIN;  // the runner's next wake-up; MIN: busy or not yet waiting
    std::atomic<uint64_t> lastGeneration_{0};
    std::atomic<uint64_t> queueSerial_{0};
    std::thread runner_;

    std::thread loopThread_;
    std::atomic<uint64_t> loopResume_{0};

    std::unique_ptr<WorkerActions> workers_;
};

}  // namespace pellor
