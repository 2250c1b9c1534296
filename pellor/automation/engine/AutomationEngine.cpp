/*
 * Takes each line of game text through the loaded script and decides what it sets off. A line
 * first counts experience, then feeds the seek captures, then may switch the current trigger set
 * by a header; after that the set's triggers, the shared triggers and the route steps are tried in
 * that order, and the first hit ends the search. The prefilter narrows the entries to test and has
 * to be rebuilt whenever the script's lists change, which is why loading, naming and matching all
 * lead to BuildPrefilter. The constructor starts the runner thread that carries out firings, and
 * the destructor ends the threads before the members go.
 */
#include "pellor/automation/engine/AutomationEngine.h"

#include "pellor/patterns/MatchAtStart.h"
#include "pellor/patterns/ParseChineseNumber.h"
#include "pellor/automation/engine/WorkerActions.h"
#include "platform/text/DecimalText.h"

namespace pellor {
using namespace ::platform;

namespace {

// These numbers are the order of the AddGroup calls in BuildPrefilter; change both together. The
// triggers of set j are in group 4 + j, so set 2 is group 6.
constexpr std::size_t kGroupHeaders = 0;
constexpr std::size_t kGroupShared = 1;
constexpr std::size_t kGroupSeek = 2;
constexpr std::size_t kGroupFilters = 3;
constexpr std::size_t kGroupFirstSet = 4;
// Counted in bytes, not characters: 254 bytes are kept, 255 read as empty.
constexpr std::size_t kMaxCapture = 254;

// The position matters: MatchExperience reads the amount of the first pattern with
// ParseChineseNumber and the others as decimal digits. Each pattern contains the word that
// MatchExperience looks for before it tries them.
const char* const kExpPatterns[6] = {
    "^你获得了(?<exp>.*)点经验、-?\\d+点江湖声望！",
    "^此次战斗耗时\\d+秒，获得(?<exp>-?\\d+)点经验。",
    "^你获得了(?<exp>\\d+)经验！",
    "^你被奖励(?<exp>\\d+)点经验！",
    "^你押镖成功，获得了(?<exp>\\d+)经验、",
    "^在「.*」的.*指导下，你获得了“(?<exp>\\d+)”点江湖经验。",
};

// A capture longer than the room for it reads as empty.
std::string CaptureOf(const Regex& re, const std::string& line, const Regex::Match& m, const char* name)
{
    std::string text;
    if (!re.NamedGroup(line, m, name, text) || text.size() > kMaxCapture)
        return {};
    return text;
}

} // namespace

AutomationEngine::AutomationEngine(AutomationHost& host, EngineClock& clock)
    : host_(host), clock_(clock)
{
    for (std::size_t i = 0; i < expPatterns_.size(); ++i)
        expPatterns_[i] = Regex::Compile(kExpPatterns[i], Regex::Anchor::Anywhere);
    // MatchLine raises the depth before it picks its slot, so the slots used are 1 to
    // kMaxMatchDepth and the vector needs one more.
    scratch_.resize(kMaxMatchDepth + 1);
    workers_ = std::make_unique<WorkerActions>(*this);
    // Called before the thread exists, and paired with the ThreadLeave at the end of RunnerLoop.
    clock_.ThreadEnter();
    runner_ = std::thread([this] { RunnerLoop(); });
}

// Both threads are joined here, since destroying a joinable std::thread terminates the program.
// Once stopping_ is set, OnUi refuses new calls, and the waits and sleeps of both threads see it
// in their conditions.
AutomationEngine::~AutomationEngine()
{
    LoopEnabled = false;
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
        // Generations start at 1, so 0 makes any waiting or running firing stale.
        TimerId = 0;
        ++queueSerial_;
    }
    clock_.Notify();
    workers_.reset();
    if (runner_.joinable())
        runner_.join();
    if (loopThread_.joinable()) {
        ++loopResume_;
        clock_.Notify();
        loopThread_.join();
    }
}

int AutomationEngine::ExecuteCommand(const std::string& command, int delayMs)
{
    return host_.ExecuteCommand(command, delayMs);
}

std::string AutomationEngine::ExpandVariables(const std::string& text)
{
    return host_.ExpandVariables(text, false, nullptr);
}

bool AutomationEngine::IsFiltered(const std::string& text) const
{
    // A filter list changed since the last build is tested whole.
    const bool current = prefilterOn_ && PrefilterCurrent();
    // The hits go to a buffer of their own, so a filter test made while a line is being matched
    // leaves that line's candidates alone.
    TriggerPrefilter::Cursor order(current ? &prefilter_ : nullptr, kGroupFilters, Script.Filters.size(), text,
                                   filterHits_);
    for (uint32_t i; order.Next(i);)
        if (CompiledMatchAtStart(text, Script.Filters[i].Compiled))
            return true;
    return false;
}

std::vector<std::string> AutomationEngine::TakePreCommands()
{
    std::vector<std::string> commands = std::move(Script.precmd);
    // A moved-from vector has no promised content; clearing it makes sure the commands are handed
    // out once.
    Script.precmd.clear();
    return commands;
}

bool AutomationEngine::LoadRoomFile(const std::string& path)
{
    return Rooms.Load(ScriptFile::FileSystemPath(path));
}

bool AutomationEngine::LoadScript(const std::string& path, const std::string& name, const std::string& id)
{
    // The loop thread is not joined, only told to pause; it reads the entries on the UI thread and
    // checks the index each time, so it can outlive the old script.
    StopLoop();
    // An empty name or id keeps the one the script already has.
    if (!name.empty())
        Script.Name = name;
    if (!id.empty())
        Script.ID = id;
    badPatterns_.clear();
    // Set only for the length of the load. The patterns are collected rather than printed here,
    // and printed only when the load succeeds.
    Script.BadPattern = [this](const std::string& where, const std::string& pattern) {
        badPatterns_.emplace_back(where, pattern);
    };
    Script.SetPath(path);
    const bool loaded = Script.Load();
    Script.BadPattern = nullptr;
    // Also after a failed load, which may have changed the lists.
    BuildPrefilter();
    if (loaded)
        ReportBadPatterns();
    return loaded;
}

bool AutomationEngine::NameScript(const std::string& name, const std::string& id)
{
    if (!Script.Name.empty())
        return false;
    Script.Name = name;
    Script.ID = id;
    Script.PrepareAgain();
    // Preparing again can change patterns while every list keeps its size, which PrefilterCurrent
    // would not notice.
    BuildPrefilter();
    return true;
}

void AutomationEngine::ReportBadPatterns()
{
    // After the load, so that the lines meet a whole script.
    const auto bad = std::move(badPatterns_);
    badPatterns_.clear();
    for (const auto& [where, pattern] : bad)
        host_.Print("【系统】脚本" + where + "的模式无法使用：" + pattern + "\n", false);
}

void AutomationEngine::ToggleTriggers()
{
    TriggersEnabled = !TriggersEnabled;
    // Only switching off ends a walk.
    if (!TriggersEnabled && WalkingRoute()) {
        // PreviousSet is the set that was current before the walk; MatchLine never stores the
        // route set in it.
        CurrentSet = PreviousSet;
        Script.RouteSteps.Clear();
    }
}

void AutomationEngine::ToggleLoop()
{
    if (LoopEnabled)
        StopLoop();
    else
        StartLoop();
}

// ---- the prefilter ----

void AutomationEngine::BuildPrefilter()
{
    prefilter_.Clear();
    // Switched off, no database is compiled for nothing; switched on, the
    // next line builds the prefilter.
    if (!prefilterOn_) {
        // scriptEdits_ starts at 1 and only grows, so 0 never counts as current.
        builtFor_ = 0;
        return;
    }
    // The third field marks a record without a compiled pattern whose text holds variables;
    // RecordMatches expands such a text anew for each test.
    auto records = [](const std::vector<CommandRecord>& list) {
        std::vector<TriggerPrefilter::Pattern> out;
        for (const CommandRecord& r : list)
            out.push_back({r.Msg, r.Compiled.get(), !r.Compiled && CommandRecord::IsVariablePattern(r.Msg),
                           r.Compiled});
        return out;
    };
    std::vector<TriggerPrefilter::Pattern> headers;
    for (const TriggerSet& set : Script.TriggerSets)
        headers.push_back({set.KEY, set.Compiled.get(), !set.Compiled && CommandRecord::IsVariablePattern(set.KEY),
                           set.Compiled});
    // The order of these calls gives the groups their numbers. Only the seek group passes false,
    // and it is the one matched with Search instead of at the start of the line.
    prefilter_.AddGroup(headers, true);
    prefilter_.AddGroup(records(Script.SharedTriggers), true);
    std::vector<TriggerPrefilter::Pattern> seek;
    for (const CapturePattern& c : Script.SeekPatterns)
        seek.push_back({c.Expression, c.Compiled.get(), false, c.Compiled});
    prefilter_.AddGroup(seek, false);
    std::vector<TriggerPrefilter::Pattern> filters;
    for (const FilterPattern& f : Script.Filters)
        filters.push_back({f.Pattern, f.Compiled.get(), false, f.Compiled});
    prefilter_.AddGroup(filters, true);
    for (const TriggerSet& set : Script.TriggerSets)
        prefilter_.AddGroup(records(set.Triggers), true);
    prefilter_.Build();
    builtFor_ = scriptEdits_;
}

// The trigger lists inside the sets are not compared, so whoever edits one in place has to call
// ScriptChanged.
bool AutomationEngine::PrefilterCurrent() const
{
    // The generation tells a load or an edit; the sizes catch a list that
    // grew or shrank behind the engine's back, without a look at a pattern.
    return builtFor_ == scriptEdits_ && prefilter_.Groups() == kGroupFirstSet + Script.TriggerSets.size() &&
           prefilter_.GroupSize(kGroupHeaders) == Script.TriggerSets.size() &&
           prefilter_.GroupSize(kGroupShared) == Script.SharedTriggers.size() &&
           prefilter_.GroupSize(kGroupSeek) == Script.SeekPatterns.size() &&
           prefilter_.GroupSize(kGroupFilters) == Script.Filters.size();
}

TriggerPrefilter::Cursor AutomationEngine::Candidates(std::size_t group, std::size_t size, const std::string& line,
                                                      Scratch& scratch, uint32_t from)
{
    // Does not check that the prefilter is current, unlike IsFiltered: callers run EnsurePrefilter
    // first.
    return TriggerPrefilter::Cursor(prefilterOn_ ? &prefilter_ : nullptr, group, size, line, scratch.hits, from);
}

// ---- line matching ----

bool AutomationEngine::RecordMatches(const std::string& line, const RegexHandle& compiled, const std::string& text,
                                     Regex::Run run)
{
    if (compiled)
        return compiled->MatchesAtStart(line, run);
    if (!CommandRecord::IsVariablePattern(text))
        return false;
    // Half an expansion is no pattern: it is not tested.
    bool complete = true;
    // The first two characters mark the text as variable and are not part of the pattern.
    // Expanding at each test lets a changed variable count from the next line on.
    const std::string expanded = host_.ExpandVariables(text.substr(2), true, &complete);
    // An empty pattern would match every line, so an expansion to nothing counts as no match.
    return complete && !expanded.empty() && RegexMatchAtStart(line, expanded);
}

void AutomationEngine::MatchExperience(const std::string& line)
{
    if (!ExpStatsEnabled || line.find("经验") == std::string::npos)
        return;
    for (std::size_t i = 0; i < expPatterns_.size(); ++i) {
        Regex::Match m;
        if (!expPatterns_[i] || !expPatterns_[i]->Search(line, m))
            continue;
        const std::string text = CaptureOf(*expPatterns_[i], line, m, "exp");
        const int64_t amount = i == 0 ? ParseChineseNumber(text) : DecimalText::ToInt32(text);
        if (amount != 0)
            host_.AddExperience(amount);
        // The first pattern that matches settles the line, even when its amount reads as 0 and
        // nothing is added.
        return;
    }
}

// Unlike triggers, captures do not stop at the first hit: every matching entry sets its variables
// and runs its commands.
void AutomationEngine::MatchSeek(const std::string& line, Scratch& scratch)
{
    uint64_t builds = prefilter_.Builds();
    TriggerPrefilter::Cursor order = Candidates(kGroupSeek, Script.SeekPatterns.size(), line, scratch);
    for (uint32_t index; order.Next(index);) {
        if (index >= Script.SeekPatterns.size())
            break;
        Regex::Match m;
        const RegexHandle& re = Script.SeekPatterns[index].Compiled;
        if (!re || !re->Search(line, m))
            continue;
        // Copied: a command may load another script.
        const CapturePattern capture = Script.SeekPatterns[index];
        for (auto name = capture.VarNames.rbegin(); name != capture.VarNames.rend(); ++name) {
            const std::string text = CaptureOf(*capture.Compiled, line, m, name->c_str());
            if (*name == "_EXP")
                host_.AddExperience(DecimalText::ToInt32(text));
            else
                host_.SetVariable(*name, text);
        }
        // A result of 0 drops the remaining commands of this capture only; later captures are
        // still tried.
        for (const std::string& command : capture.Commands)
            if (host_.RunCommand("seekcmd" + command, 0) == 0)
                break;
        // A command loaded a script: the line goes on with its entries
        // after this position, and with its sets and triggers.
        if (prefilter_.Builds() != builds || !PrefilterCurrent()) {
            EnsurePrefilter();
            builds = prefilter_.Builds();
            // If entry 3 loaded the script, the search goes on at entry 4 of the new list.
            order = Candidates(kGroupSeek, Script.SeekPatterns.size(), line, scratch, index + 1);
        }
    }
}

void AutomationEngine::EnsurePrefilter()
{
    if (prefilterOn_ && !PrefilterCurrent())
        BuildPrefilter();
}

bool AutomationEngine::MatchLine(const std::string& line)
{
    // Comes before the checks below, so experience is counted with the triggers off too.
    MatchExperience(line);
    if (!TriggersEnabled)
        return false;
    if (matchDepth_ >= kMaxMatchDepth)
        return false;
    // Lowers the depth on every way out of the method, early returns included.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(matchDepth_);
    Scratch& scratch = scratch_[matchDepth_];
    EnsurePrefilter();
    if (!Script.SeekPatterns.empty())
        MatchSeek(line, scratch);

    const std::size_t sets = Script.TriggerSets.size();
    TriggerPrefilter::Cursor headers = Candidates(kGroupHeaders, sets, line, scratch);
    // The first matching header in script order decides. Without a match the current set stays, so
    // a set remains in force until another header appears.
    for (uint32_t j; headers.Next(j);) {
        if (j >= Script.TriggerSets.size())
            break;
        const TriggerSet& set = Script.TriggerSets[j];
        if (!headers.MatchesEveryLine(j, set.Compiled.get()) && !RecordMatches(line, set.Compiled, set.KEY, headers.RunFor(j)))
            continue;
        if (static_cast<int32_t>(j) != CurrentSet) {
            // A header seen during a walk ends the walk. PreviousSet is left alone then, as the
            // route set is not one to return to.
            if (CurrentSet == kRouteSet)
                Script.RouteSteps.Clear();
            else
                PreviousSet = CurrentSet;
            CurrentSet = static_cast<int32_t>(j);
            if (DebugEcho)
                host_.Print("触发分区:" + set.KEY + "\n", true);
        }
        break;
    }

    // The route set is -1, which turns into 4294967295 here and fails the test, so during a walk
    // only the shared triggers and the route steps are tried.
    if (static_cast<uint32_t>(CurrentSet) < Script.TriggerSets.size()) {
        const std::size_t set = static_cast<std::size_t>(CurrentSet);
        const auto& triggers = Script.TriggerSets[set].Triggers;
        TriggerPrefilter::Cursor order = Candidates(kGroupFirstSet + set, triggers.size(), line, scratch);
        for (uint32_t i; order.Next(i);) {
            if (i < triggers.size() && (order.MatchesEveryLine(i, triggers[i].Compiled.get()) ||
                                        RecordMatches(line, triggers[i].Compiled, triggers[i].Msg, order.RunFor(i)))) {
                FireTrigger(triggers[i]);
                return true;
            }
        }
    }
    const auto& shared = Script.SharedTriggers;
    TriggerPrefilter::Cursor order = Candidates(kGroupShared, shared.size(), line, scratch);
    for (uint32_t i; order.Next(i);) {
        if (i < shared.size() &&
            (order.MatchesEveryLine(i, shared[i].Compiled.get()) ||
             RecordMatches(line, shared[i].Compiled, shared[i].Msg, order.RunFor(i)))) {
            FireTrigger(shared[i]);
            return true;
        }
    }
    return MatchRouteSteps(line);
}

bool AutomationEngine::MatchRouteSteps(const std::string& line)
{
    RouteStepList& steps = Script.RouteSteps;
    if (steps.Count < 1 || CurrentSet != kRouteSet)
        return false;
    const int32_t n = static_cast<int32_t>(steps.Steps.size());
    int32_t taken = -1;
    // Looks ahead of the cursor first and only then from the start up to and including the cursor.
    // With 5 steps and the cursor at 2 the order is 3, 4, 0, 1, 2, so a text that occurs twice is
    // taken as the later step. The whole line must equal the text; no pattern is involved.
    for (int32_t i = steps.Cursor + 1; i < n && taken < 0; ++i)
        if (steps.Steps[i].Msg == line)
            taken = i;
    if (taken < 0) {
        const int32_t last = std::min(steps.Cursor, n - 1);
        for (int32_t i = 0; i <= last && taken < 0; ++i)
            if (steps.Steps[i].Msg == line)
                taken = i;
    }
    if (taken < 0)
        return false;
    steps.Cursor = taken;
    // The last step runs at once on this thread with id 0, so no newer firing can cut it short;
    // the others go through the runner with their delay.
    if (taken == n - 1)
        RunCommandList(CommandList(steps.Steps[taken]), 0);
    else
        FireTrigger(steps.Steps[taken]);
    return true;
}

}  // namespace pellor
