// Lines per second through the engine's line matching, as the console runs
// it: every line tested against the script's triggers in order, with and
// without the prefilter. Each run also counts the lines that fired in one
// pass over the file, and checks them line by line against an engine that
// tests every pattern in order (the first --check-lines lines; 0: all).
//   pellor_trigger_bench [--script=<file.ini> --lines=<file.txt>] [--check-lines=N] [benchmark flags]
// Without files it generates today's corpus (100 and 1000 triggers) and
// every script form of pellor_trigger_bench_gen with 100, 1000 and 10000
// triggers over one line file. Wall and CPU time are both reported; run it
// on one core with taskset. load_s is the load as the console waits for it;
// ready_s also counts the prefilter databases compiling after it.
#include "pellor_trigger_bench_corpus.h"

#include "pellor/automation/engine/AutomationEngine.h"
#include "pellor/automation/engine/AutomationHost.h"
#include "pellor/automation/engine/SteadyEngineClock.h"
#include "pellor/core/model/GoodsRecord.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/RegexPatternMatcher.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <cstdlib>

using namespace pellor;

namespace {

// The console reduced to a counter of the commands that firings run.
class CountingHost : public AutomationHost {
public:
    CountingHost() : side_(RegexPatternMatcher::Shared()) {}
    bool CallOnUi(const std::function<void()>& call) override
    {
        std::lock_guard lock(ui_);
        call();
        return true;
    }
    int RunCommand(const std::string&, int) override { return ++commands, 1; }
    int ExecuteCommand(const std::string&, int) override { return 1; }
    void Print(const std::string&, bool) override {}
    void SendLine(const std::string&) override {}
    bool SetTarget(const std::string&) override { return true; }
    void SelectTargetById(int64_t) override {}
    int64_t TargetId() override { return 0; }
    bool InFight() override { return false; }
    bool FollowerInScene(const std::string&) override { return true; }
    void AddExperience(int64_t) override {}
    std::string ExpandVariables(const std::string& text, bool, bool*) override { return text; }
    void SetVariable(const std::string&, const std::string&) override {}
    void LoopStateChanged(bool) override {}
    void ShowMessage(const std::string&) override {}
    std::string CurrentRoomName() override { return {}; }
    PlayerCharacter& Player() override { return player_; }
    std::vector<GoodsRecord>& ShopGoods() override { return goods_; }
    void SetBuyInProgress(bool) override {}
    ObjectListBox& SideList() override { return side_; }

    std::atomic<long> commands{0};

private:
    std::recursive_mutex ui_;
    PlayerCharacter player_;
    std::vector<GoodsRecord> goods_;
    ObjectListBox side_;
};

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The resident size now, in MB.
double ResidentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::size_t g_checkLines = 5000;
constexpr std::chrono::minutes kReadyBound{10};

struct Corpus {
    std::string name;
    std::string script;
    const std::vector<std::string>* lines;
    bool everyPattern; // also time the engine that tests every pattern
};

// Lines of one pass that fire; with a reference engine, the first `check`
// lines are compared with it one by one (false on the first difference).
bool CountFired(AutomationEngine& engine, AutomationEngine* reference, const std::vector<std::string>& lines,
                std::size_t check, long& fired, long& checkedFired)
{
    fired = checkedFired = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool a = engine.MatchLine(lines[i]);
        fired += a;
        if (reference && i < check) {
            if (reference->MatchLine(lines[i]) != a) {
                std::fprintf(stderr, "line %zu fires differently: %s\n", i + 1, lines[i].c_str());
                return false;
            }
            checkedFired += a;
        }
    }
    return true;
}

// A script loaded once for all the runs the benchmark library makes, with
// its count of one pass checked once.
struct Loaded {
    SteadyEngineClock clock;
    CountingHost host;
    std::unique_ptr<AutomationEngine> engine;
    double megabytes = 0, loadSeconds = 0, readySeconds = 0;
    bool ready = true;
    long fired = -1, checkedFired = 0;
    std::size_t checked = 0;
    bool agrees = true;
};
std::map<std::string, std::unique_ptr<Loaded>> g_loaded;

Loaded* Load(const Corpus& c, bool prefilter)
{
    auto& slot = g_loaded[c.name + (prefilter ? "+" : "-")];
    if (slot)
        return slot->engine ? slot.get() : nullptr;
    slot = std::make_unique<Loaded>();
    Loaded& l = *slot;
    const double before = ResidentMb();
    const auto start = std::chrono::steady_clock::now();
    l.engine = std::make_unique<AutomationEngine>(l.host, l.clock);
    l.engine->SetPrefilter(prefilter);
    if (!l.engine->LoadScript(c.script, "", "")) {
        l.engine.reset();
        return nullptr;
    }
    l.loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The figures are for the compiled databases, never for a load whose
    // lines still test every database pattern.
    l.ready = l.engine->WaitPrefilterReady(kReadyBound);
    l.readySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    l.megabytes = ResidentMb() - before;
    l.engine->TriggersEnabled = true;
    // The exact count of one pass (on an engine of its own, so that the
    // timed one starts fresh), checked against every pattern in order.
    CountingHost countingHost, referenceHost;
    AutomationEngine counting(countingHost, l.clock);
    counting.SetPrefilter(prefilter);
    counting.LoadScript(c.script, "", "");
    l.ready = counting.WaitPrefilterReady(kReadyBound) && l.ready;
    counting.TriggersEnabled = true;
    std::unique_ptr<AutomationEngine> reference;
    if (prefilter) {
        reference = std::make_unique<AutomationEngine>(referenceHost, l.clock);
        reference->SetPrefilter(false);
        reference->LoadScript(c.script, "", "");
        reference->TriggersEnabled = true;
    }
    const std::vector<std::string>& lines = *c.lines;
    l.checked = g_checkLines == 0 ? lines.size() : std::min(g_checkLines, lines.size());
    l.agrees = CountFired(counting, reference.get(), lines, l.checked, l.fired, l.checkedFired);
    return &l;
}

void Run(benchmark::State& state, const Corpus& c, bool prefilter)
{
    Loaded* l = Load(c, prefilter);
    if (!l) {
        state.SkipWithError("the script cannot be read");
        return;
    }
    if (!l->ready) {
        state.SkipWithError("the prefilter databases did not compile in time");
        return;
    }
    if (!l->agrees) {
        state.SkipWithError("the prefilter fires otherwise than testing every pattern");
        return;
    }
    AutomationEngine& engine = *l->engine;
    const std::vector<std::string>& lines = *c.lines;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.MatchLine(lines[i]));
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["triggers"] = double(engine.Script.SharedTriggers.size());
    state.counters["script_MB"] = l->megabytes;
    state.counters["load_s"] = l->loadSeconds;
    state.counters["ready_s"] = l->readySeconds;
    state.counters["fired"] = double(l->fired);
    state.counters["lines"] = double(lines.size());
    if (prefilter) {
        state.counters["checked"] = double(l->checked);
        state.counters["checked_fired"] = double(l->checkedFired);
    }
}

int Refuse(const char* text)
{
    std::fprintf(stderr, "pellor_trigger_bench: %s\n", text);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string scriptPath, linesPath;
    bool haveScript = false, haveLines = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--script=", 0) == 0) {
            scriptPath = a.substr(9);
            haveScript = true;
        } else if (a.rfind("--lines=", 0) == 0) {
            linesPath = a.substr(8);
            haveLines = true;
        } else if (a.rfind("--check-lines=", 0) == 0) {
            g_checkLines = std::strtoul(a.c_str() + 14, nullptr, 10);
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (haveScript != haveLines)
        return Refuse("--script and --lines go together: give both, or neither for the generated corpora");
    static std::vector<Corpus> corpora;
    static std::vector<std::unique_ptr<std::vector<std::string>>> lineFiles;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("pellor_trigger_bench_" + std::to_string(::getpid()));
    if (haveScript) {
        std::string text;
        if (!ReadFile(linesPath, text))
            return Refuse(("the lines file cannot be read: " + linesPath).c_str());
        lineFiles.push_back(std::make_unique<std::vector<std::string>>(SplitLines(text)));
        if (lineFiles.back()->empty())
            return Refuse(("the lines file holds no line: " + linesPath).c_str());
        if (!ReadFile(scriptPath, text))
            return Refuse(("the script cannot be read: " + scriptPath).c_str());
        corpora.push_back({std::filesystem::path(scriptPath).stem().string(), scriptPath, lineFiles.back().get(), true});
    } else {
        std::filesystem::create_directories(scratch);
        for (std::size_t triggers : {100, 1000}) {
            const std::string path = (scratch / ("script" + std::to_string(triggers) + ".ini")).string();
            std::ofstream(path, std::ios::binary) << TriggerBenchCorpus::Script(triggers);
            lineFiles.push_back(std::make_unique<std::vector<std::string>>(
                SplitLines(TriggerBenchCorpus::Lines(triggers, 100000, 1))));
            corpora.push_back({"script" + std::to_string(triggers), path, lineFiles.back().get(), true});
        }
        lineFiles.push_back(
            std::make_unique<std::vector<std::string>>(SplitLines(TriggerBenchCorpus::FormLines(100000, 1))));
        for (const std::string& form : TriggerBenchCorpus::Forms())
            for (std::size_t triggers : {100, 1000, 10000}) {
                const std::string name = form + std::to_string(triggers);
                const std::string path = (scratch / (name + ".ini")).string();
                std::ofstream(path, std::ios::binary) << TriggerBenchCorpus::FormScript(form, triggers);
                corpora.push_back({name, path, lineFiles.back().get(), triggers <= 1000});
            }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    for (const Corpus& c : corpora)
        for (bool prefilter : {true, false})
            if (prefilter || c.everyPattern)
                benchmark::RegisterBenchmark((c.name + (prefilter ? "/prefilter" : "/every_pattern")).c_str(),
                                             [&c, prefilter](benchmark::State& s) { Run(s, c, prefilter); })
                    ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_loaded.clear();
    std::filesystem::remove_all(scratch);
    return 0;
}
