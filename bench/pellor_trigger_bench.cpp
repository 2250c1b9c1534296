// Lines per second through the engine's line matching, as the console runs
// it: every line tested against the script's triggers in order, with and
// without the prefilter, the firings counted by the host.
//   pellor_trigger_bench [--script=<file.ini> --lines=<file.txt>] [benchmark flags]
// Without files it generates scripts of 100 and 1000 triggers.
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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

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
    std::string ExpandVariables(const std::string& text, bool) override { return text; }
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

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Run(benchmark::State& state, const std::string& scriptPath, const std::vector<std::string>& lines, bool prefilter)
{
    SteadyEngineClock clock;
    CountingHost host;
    long fired = 0;
    {
        AutomationEngine engine(host, clock);
        engine.SetPrefilter(prefilter);
        if (!engine.LoadScript(scriptPath, "", "")) {
            state.SkipWithError("the script cannot be read");
            return;
        }
        engine.TriggersEnabled = true;
        std::size_t i = 0;
        for (auto _ : state) {
            if (engine.MatchLine(lines[i]))
                ++fired;
            if (++i == lines.size())
                i = 0;
        }
        state.counters["triggers"] = double(engine.Script.SharedTriggers.size());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fired/line"] = state.iterations() ? double(fired) / double(state.iterations()) : 0.0;
}

struct Generated {
    std::string script;
    std::vector<std::string> lines;
};

} // namespace

int main(int argc, char** argv)
{
    std::string scriptPath, linesPath;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--script=", 0) == 0)
            scriptPath = a.substr(9);
        else if (a.rfind("--lines=", 0) == 0)
            linesPath = a.substr(8);
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    static std::vector<Generated> corpora;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("pellor_trigger_bench_" + std::to_string(::getpid()));
    if (!scriptPath.empty() && !linesPath.empty()) {
        corpora.push_back({scriptPath, SplitLines(ReadFile(linesPath))});
    } else {
        std::filesystem::create_directories(scratch);
        for (std::size_t triggers : {100, 1000}) {
            const std::string path = (scratch / ("script" + std::to_string(triggers) + ".ini")).string();
            std::ofstream(path, std::ios::binary) << TriggerBenchCorpus::Script(triggers);
            corpora.push_back({path, SplitLines(TriggerBenchCorpus::Lines(triggers, 100000, 1))});
        }
    }
    for (const Generated& c : corpora) {
        const std::string name = std::filesystem::path(c.script).stem().string();
        for (bool prefilter : {true, false})
            benchmark::RegisterBenchmark((name + (prefilter ? "/prefilter" : "/every_pattern")).c_str(),
                                         [&c, prefilter](benchmark::State& s) { Run(s, c.script, c.lines, prefilter); });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch);
    return 0;
}
