// Firing, the runner thread, command lists and the Circle loop.
#include "pellor/automation/engine/AutomationEngine.h"

#include "platform/text/DecimalText.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace pellor {
using namespace ::platform;

namespace {

// What a firing's copy holds: what running and the title need, and the
// name the trigger goes by. Not the pattern: its text and its compiled
// code would only be copied and let go of again, on memory not in cache.
bool SameRunnable(const CommandRecord& copy, const CommandRecord& record)
{
    // Must compare the same fields that CopyRunnable copies: a field left out here would let
    // Snapshot hand out an outdated copy.
    return copy.Tmr == record.Tmr && copy.Tlp == record.Tlp && copy.Cmd == record.Cmd && copy.Obj == record.Obj &&
           copy.Section == record.Section;
}

void CopyRunnable(const CommandRecord& record, CommandRecord& copy)
{
    copy.Section = record.Section;
    copy.Cmd = record.Cmd;
    copy.Obj = record.Obj;
    copy.Tmr = record.Tmr;
    copy.Tlp = record.Tlp;
}

// The format must hold exactly one %llu. A text longer than the buffer is cut, not overrun.
std::string Format(const char* format, unsigned long long id)
{
    char text[96];
    std::snprintf(text, sizeof text, format, id);
    return text;
}

} // namespace

void AutomationEngine::Trace(const std::string& text)
{
    // The switch is read inside the call because it belongs to the UI thread. During shutdown OnUi
    // refuses, and the line is dropped.
    OnUi([&] {
        if (DebugEcho)
            host_.Print(text, true);
    });
}

const CommandRecord& AutomationEngine::FiredRecord() const
{
    // Gives callers an empty record before the first firing, so they need no null check.
    static const CommandRecord none;
    return fired_ ? *fired_ : none;
}

void AutomationEngine::UpdateTitle()
{
    std::string title = SwitchTitle();
    const CommandRecord& fired = FiredRecord();
    if (!fired.Cmd.empty()) {
        title += "  <当前命令>--> ";
        for (const std::string& c : fired.Cmd)
            title += c + ";";
        title += "<--";
    }
    if (SetCaption)
        SetCaption(title);
}

std::shared_ptr<AutomationEngine::FiredCopy> AutomationEngine::Snapshot(const CommandRecord& record)
{
    // The address alone is not enough: after an edit or a reload another trigger may stand at the
    // same place, so the content is compared too. The shared copy may be in the runner's hands,
    // which is fine as it is not written to.
    if (fired_ && firedFrom_ == &record && SameRunnable(*fired_, record))
        return fired_;
    // The spare was never the runner's, and nothing else holds it.
    std::shared_ptr<FiredCopy> copy = spare_ ? std::move(spare_) : std::make_shared<FiredCopy>();
    // Overwrites every field a spare may still carry. Its taken flag is false already, as
    // FireTrigger keeps only copies the runner has not taken.
    CopyRunnable(record, *copy);
    return copy;
}

// Only queues the commands: the record is copied, given a new generation and left for the runner,
// which starts it after Tmr milliseconds. Storing the new generation makes any earlier firing
// stale, whether it still waits or already runs.
void AutomationEngine::FireTrigger(const CommandRecord& record)
{
    if (DebugEcho)
        host_.Print("新触发:" + record.Msg + "\n", true);
    std::shared_ptr<FiredCopy> snapshot = Snapshot(record);
    if (fired_ != snapshot)
        fired_ = snapshot;
    firedFrom_ = &record;
    // A negative Tmr counts as 0, so the firing is due at once.
    const int64_t due = clock_.NowMs() + std::max<int32_t>(record.Tmr, 0);
    uint64_t previous = 0;
    uint64_t generation = 0;
    bool wake = true;
    std::shared_ptr<FiredCopy> replaced;
    bool unseen = false;
    {
        std::lock_guard lock(queueMutex_);
        // The counters change only under this lock.
        previous = TimerId.load(std::memory_order_relaxed);
        // The first firing gets 1, which keeps 0 free to mean none.
        generation = lastGeneration_.load(std::memory_order_relaxed) + 1;
        lastGeneration_.store(generation, std::memory_order_release);
        TimerId.store(generation, std::memory_order_release);
        // Only the newest firing may run: an older one waiting leaves (and
        // is let go of after the lock; the same trigger again keeps its copy).
        pending_.generation = generation;
        pending_.due = due;
        if (pending_.record != snapshot) {
            replaced = std::exchange(pending_.record, snapshot);
            // Read under the lock, because the runner sets the flag under it. A copy once taken
            // may still be in use and must not become the spare.
            unseen = replaced && !replaced->taken;
        }
        queueSerial_.store(queueSerial_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        // A runner asleep until no later than this firing is due finds it
        // when it wakes anyway; only the runner waits on a firing.
        wake = due < runnerWaitsUntil_;
    }
    if (wake)
        clock_.Notify();
    // Only this thread ever held it: it may be written over.
    if (unseen && replaced.use_count() == 1)
        spare_ = std::move(replaced);
    if (DebugEcho) {
        // Not 0 means that an earlier firing had not completed and has just been replaced.
        if (previous != 0)
            host_.Print(Format("结束timer：%llu\n", previous), true);
        char text[128];
        std::snprintf(text, sizeof text, "新timer：%llu,延迟：%ldms\n", static_cast<unsigned long long>(generation),
                      static_cast<long>(record.Tmr));
        host_.Print(text, true);
    }
}

void AutomationEngine::RunnerLoop()
{
    while (!stopping_) {
        Firing due;
        int64_t next = EngineClock::kForever;
        uint64_t serial = 0;
        {
            std::lock_guard lock(queueMutex_);
            // Read under the same lock as pending_: a firing queued after this block has another
            // serial, which the condition of the wait below compares.
            serial = queueSerial_;
            const int64_t now = clock_.NowMs();
            // TimerId can be reset without a new firing, as the destructor does; what waits is
            // then dropped.
            if (pending_.record && pending_.generation != TimerId.load())
                pending_ = Firing();
            if (pending_.record) {
                if (pending_.due <= now) {
                    // Moved out, so that the commands run without the lock and the UI thread can
                    // queue the next firing meanwhile.
                    due = std::exchange(pending_, Firing());
                    due.record->taken = true;
                } else {
                    next = pending_.due;
                }
            }
            // Running a firing, the runner waits on its staleness: any newer
            // firing must wake it.
            runnerWaitsUntil_ = due.record ? INT64_MIN : next;
        }
        if (due.record) {
            RunFiring(due);
            continue;
        }
        clock_.WaitUntil(next, [this, serial] { return stopping_ || queueSerial_.load() != serial; });
    }
    clock_.ThreadLeave();
}

// Runs on the runner thread. Staleness is tested again after each wait, because a newer firing or
// the shutdown may have come in the meantime; a false from OnUi ends the firing as well.
void AutomationEngine::RunFiring(const Firing& firing)
{
    const uint64_t id = firing.generation;
    const CommandRecord& record = *firing.record;
    auto stale = [this, id] { return stopping_ || TimerId.load() != id; };
    if (stale()) {
        Trace(Format("中断timer:%llu\n", id));
        return;
    }
    // Captain mode: wait for the followers, unless a fight is on.
    for (;;) {
        // Set anew in each round: one follower missing from the scene means another wait of 100 ms
        // before the next look.
        bool go = true;
        if (!OnUi([&] {
                if (!CaptainMode || host_.InFight() || Script.Follow.empty())
                    return;
                for (const std::string& f : Script.Follow)
                    if (!host_.FollowerInScene(f))
                        go = false;
            }))
            return;
        if (go)
            break;
        if (stale())
            return;
        clock_.SleepFor(100, stale);
    }
    // The title shows the commands that now run.
    if (!OnUi([this] { UpdateTitle(); }))
        return;
    // Tlp 1 repeats the commands until the firing goes stale or the triggers are switched off; any
    // other value leaves after one pass.
    for (;;) {
        bool on = false;
        if (!OnUi([&] { on = TriggersEnabled; }))
            return;
        if (!on)
            break;
        if (stale())
            return;
        RunCommandList(CommandList(record), id);
        if (record.Tlp != 1)
            break;
        if (!stale()) {
            const int32_t t = record.Tmr;
            // From 100 ms on the pause is cut to a multiple of 10, so 255 waits 250 ms; below that
            // it is kept as it is, so 55 waits 55 ms. With 0 the next round follows at once.
            if (t >= 100)
                clock_.SleepFor(10 * (t / 10), stale);
            else if (t > 0)
                clock_.SleepFor(t, stale);
        }
        if (stale())
            Trace(Format("Tlp时中断Timer:%llu\n", id));
    }
    if (stale())
        return;
    uint64_t expected = id;
    // Clears TimerId only if it still holds this generation. A plain store could wipe out a firing
    // that came after the check above.
    TimerId.compare_exchange_strong(expected, 0);
    Trace(Format("Timer完成:%llu\n", id));
}

// Takes the list by value, so a command that loads another script cannot pull it away. Used by the
// runner with a generation, and by the loop and the last route step with 0.
void AutomationEngine::RunCommandList(CommandList list, uint64_t id)
{
    auto stale = [this, id] { return stopping_ || (id != 0 && TimerId.load() != id); };
    for (std::size_t i = 0; i < list.Cmd.size(); ++i) {
        if (stale()) {
            Trace(Format("发送命令时中断timer:%llu\n", id));
            return;
        }
        // Obj and Cmd go by the same index, and Obj may be the shorter list: commands past its end
        // run without setting a target. A target that is not found skips just its own command.
        if (i < list.Obj.size()) {
            bool found = true;
            if (!OnUi([&] {
                    if (DebugEcho && !list.Obj[i].empty())
                        host_.Print("目标：" + list.Obj[i] + "\n", true);
                    found = host_.SetTarget(list.Obj[i]);
                }))
                return;
            if (!found)
                continue;
        }
        const std::string& command = list.Cmd[i];
        if (command.empty())
            continue;
        // Tested again because setting the target went through the UI thread, where a new trigger
        // may have fired.
        if (stale()) {
            Trace(Format("发送命令时中断timer:%llu\n", id));
            return;
        }
        Trace("发送命令：" + command + "\n");
        // '#' and a digit is a pause in milliseconds, cut to a multiple of 10: "#1234" sleeps 1230
        // ms and "#5" not at all. '#' before anything else goes to the host as a command.
        if (command.size() >= 2 && command[0] == '#' && command[1] >= '0' && command[1] <= '9') {
            const int64_t pause = DecimalText::ToInt32(command.substr(1)) / 10 * 10;
            clock_.SleepFor(pause, stale);
            continue;
        }
        int result = 1;
        // A result of 0 from the host ends the whole list, not just this command.
        if (!OnUi([&] { result = host_.RunCommand(command, list.Tmr); }) || result == 0)
            return;
    }
}

// ---- the Circle loop ----

void AutomationEngine::StartLoop()
{
    if (Script.CircleEntries.empty()) {
        LoopEnabled = false;
        host_.LoopStateChanged(false);
        return;
    }
    LoopIndex = 0;
    LoopEnabled = true;
    // The thread is created once and kept. A later start resets the index and raises loopResume_,
    // which releases the thread if it is parked in WaitResume.
    if (loopThread_.joinable()) {
        host_.LoopStateChanged(true);
        ++loopResume_;
        clock_.Notify();
        return;
    }
    clock_.ThreadEnter();
    loopThread_ = std::thread([this] { LoopThreadProc(); });
    host_.LoopStateChanged(true);
}

void AutomationEngine::StopLoop()
{
    // Does not interrupt an entry that is running; the thread sees the switch before it starts the
    // next one and parks there.
    LoopEnabled = false;
    if (loopThread_.joinable())
        host_.LoopStateChanged(false);
}

void AutomationEngine::WaitResume(uint64_t seen)
{
    // The count must be read before or together with the state that led to the wait. A start that
    // comes in between has then already changed it, and the wait ends at once instead of missing
    // the start.
    clock_.WaitUntil(EngineClock::kForever, [this, seen] { return stopping_ || loopResume_.load() != seen; });
}

void AutomationEngine::LoopThreadProc()
{
    while (!stopping_) {
        bool empty = false;
        int32_t delay = 0;
        uint64_t seen = 0;
        if (!OnUi([&] {
                seen = loopResume_;
                if (Script.CircleEntries.empty()) {
                    empty = true;
                    return;
                }
                // Makes the loop go round: with 3 entries the index climbs from 2 to 3 and is set
                // back to 0 here.
                if (LoopIndex < 0 || static_cast<std::size_t>(LoopIndex) >= Script.CircleEntries.size())
                    LoopIndex = 0;
                delay = Script.CircleEntries[LoopIndex].Tmr;
            }))
            break;
        if (empty) {
            WaitResume(seen);
            continue;
        }
        // An entry's Tmr is waited before its commands. Only shutdown cuts this wait short, so the
        // switch is looked at afterwards.
        if (delay > 0)
            clock_.SleepFor(delay, [this] { return stopping_.load(); });
        bool on = false;
        if (!OnUi([&] {
                on = LoopEnabled;
                seen = loopResume_;
            }))
            break;
        if (!on) {
            WaitResume(seen);
            if (stopping_)
                break;
        }
        // The entry is read again: a restart sets the index to 0.
        CommandList entry;
        // The entries may have been replaced during the waits, so the index is checked again
        // before it is used.
        bool missing = false;
        if (!OnUi([&] {
                if (LoopIndex >= 0 && static_cast<std::size_t>(LoopIndex) < Script.CircleEntries.size())
                    entry = CommandList(Script.CircleEntries[LoopIndex]);
                else
                    missing = true;
            }))
            break;
        if (missing) {
            OnUi([&] {
                host_.ShowMessage("循环出错");
                LoopIndex = 0;
            });
            continue;
        }
        // Id 0 keeps the loop independent of triggers: a firing does not cut its entry short.
        RunCommandList(entry, 0);
        OnUi([&] { ++LoopIndex; });
    }
    // Reached by every way out of the loop above, and pairs with the ThreadEnter in StartLoop.
    clock_.ThreadLeave();
}

}  // namespace pellor
