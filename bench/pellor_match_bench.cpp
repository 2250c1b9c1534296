// Lines per second through the anchored trigger matchers, against script
// sized sets of wildcard and regular-expression patterns.
#include "pellor/patterns/CommandRecord.h"
#include "pellor/patterns/MatchAtStart.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace pellor;

namespace {

// There are 40 names, and Patterns steps through them fastest, moving to the next template after
// each full round.
const char* const kNames[] = {"张三", "李四", "王五", "赵六", "店小二", "武馆教头", "华山弟子", "少林武僧",
                              "丐帮长老", "峨嵋师太", "流氓", "土匪", "官兵", "捕快", "镖头", "老乞丐",
                              "卖花姑娘", "铁匠", "书生", "和尚", "道士", "刀客", "剑客", "大盗",
                              "山贼", "毒蛇", "野狼", "老虎", "黑熊", "猴子", "阿紫", "小龙女",
                              "杨过", "郭靖", "黄蓉", "令狐冲", "任盈盈", "岳不群", "东方不败", "风清扬"};

// The order matters for small sets: with 100 patterns Patterns reaches just the first three of
// these 25 templates, the third with 20 names. With 1000 it uses each name and template pair
// exactly once.
const char* const kWildcards[] = {"*向你发起攻击！",  "看起来*想杀死你！", "*对你说道：*",   "*离开了。",
                                  "*走了过来。",      "你向*打听有关*",    "*死了。",        "你获得了*点经验",
                                  "*受伤过重，已经*", "*给你*",            "*决定跟随你",    "你的*被*打落",
                                  "*一掌拍在你*",     "*说道：*小心！",    "你从*身上搜出*", "*身形一晃*",
                                  "*大喝一声*",       "*叹了口气。",       "*笑道：*",       "你觉得*",
                                  "*的钱不够。",      "*吐出一口鲜血。",   "*昏了过去。",    "*醒了过来。",
                                  "你对着*喝道：*"};

// Each entry has to begin with "R^", because Patterns tells regular expressions from wildcards by
// the first character and then cuts two characters off to put the name behind the anchor.
const char* const kRegexes[] = {"R^(\\S+)向你发起攻击！", "R^看起来(.+)想杀死你！", "R^(.*)对你说道：(.*)",
                                "R^你获得了(?<exp>\\d+)点经验", "R^(.+)(离开|走)了", "R^你(向|对)(.+)",
                                "R^.*死了。$",             "R^(\\S{2,8})给你(.+)",  "R^【(闲聊|谣言)】(.+)",
                                "R^你的(气血|内力)(不足|耗尽)", "R^(.+)受伤过重",      "R^(.+)说道：(.+)小心",
                                "R^你从(.+)身上搜出(.+)",  "R^(.+)身形一晃",        "R^(.+)大喝一声",
                                "R^(.+)叹了口气",          "R^(.+)笑道：",          "R^你觉得(.+)",
                                "R^(.+)的钱不够",          "R^(.+)吐出一口鲜血",    "R^(.+)昏了过去",
                                "R^(.+)醒了过来",          "R^你对着(.+)喝道：",    "R^(\\d+)两(白银|黄金)",
                                "R^(.+)(东|南|西|北)边"};

const char* const kLines[] = {
    "张三向你发起攻击！",
    "看起来土匪想杀死你！",
    "店小二对你说道：客官，里边请！",
    "李四往东边离开了。",
    "你获得了三百二十点经验、5点江湖声望！",
    "【闲聊】华山弟子：有人组队去打野狼吗？",
    "这里是扬州城的中心，一个很宽阔的广场，地面铺着青石板。",
    "你的气血不足，不能继续战斗。",
    "野狼死了。",
    "你从山贼身上搜出一些碎银子。",
    "铁匠叹了口气。",
    "东方不败身形一晃，已经到了你的面前。",
    "    这是一条宽阔的青石大道，南边通向扬州城。",
    "你觉得浑身充满了力量。",
    "风清扬笑道：年轻人，不错。",
    "黄蓉给你一包桂花糕。",
    "你向郭靖打听有关『九阴真经』的消息。",
    "老虎吐出一口鲜血。",
    "书生昏了过去。",
    "你对着大盗喝道：站住！",
};

std::vector<CommandRecord> Patterns(const char* const* templates, std::size_t templateCount, int count)
{
    std::vector<CommandRecord> records;
    for (int i = 0; i < count; ++i) {
        // For i = 41 the name is number 1 and the template number 1: the wildcard set gets
        // "李四看起来*想杀死你！" and the regular-expression set "R^李四看起来(.+)想杀死你！".
        std::string name = kNames[i % std::size(kNames)];
        std::string t = templates[(i / std::size(kNames)) % templateCount];
        CommandRecord r;
        // Each pattern names one actor, as script triggers do.
        r.Msg = t[0] == 'R' ? "R^" + name + t.substr(2) : name + t;
        // Msg is complete before Prepare runs; RunCompiled then reads Compiled, while
        // BM_RegexCompiledPerTest reads Msg itself.
        r.Prepare("", "", "", true);
        records.push_back(std::move(r));
    }
    return records;
}

// One iteration tests the 20 lines against the whole set and doesn't stop at a match, so 1000
// patterns cost 20000 tests.
void RunCompiled(benchmark::State& state, const std::vector<CommandRecord>& records)
{
    // The sum gives the match results a use, so the tests can't be optimised away.
    int64_t matched = 0;
    for (auto _ : state)
        for (const char* line : kLines)
            for (const CommandRecord& r : records)
                matched += CompiledMatchAtStart(line, r.Compiled);
    benchmark::DoNotOptimize(matched);
    // An item is a line, not a single test, so the rate reads as lines per second against a set of
    // that size.
    state.SetItemsProcessed(state.iterations() * std::size(kLines));
}

void BM_WildcardCompiled(benchmark::State& state)
{
    // The patterns are built as an argument, before RunCompiled enters its timing loop, so their
    // preparation isn't timed.
    RunCompiled(state, Patterns(kWildcards, std::size(kWildcards), static_cast<int>(state.range(0))));
}

void BM_RegexCompiled(benchmark::State& state)
{
    RunCompiled(state, Patterns(kRegexes, std::size(kRegexes), static_cast<int>(state.range(0))));
}

// Named-list entries and "V@" patterns compile at every test.
void BM_RegexCompiledPerTest(benchmark::State& state)
{
    // The records are the same as in BM_RegexCompiled and the loops have the same shape, so the
    // gap between the two results at 100 patterns comes from matching by text instead of by the
    // prepared form.
    std::vector<CommandRecord> records = Patterns(kRegexes, std::size(kRegexes), static_cast<int>(state.range(0)));
    int64_t matched = 0;
    for (auto _ : state)
        for (const char* line : kLines)
            for (const CommandRecord& r : records)
                matched += RegexMatchAtStart(line, r.Msg);
    benchmark::DoNotOptimize(matched);
    state.SetItemsProcessed(state.iterations() * std::size(kLines));
}

} // namespace

BENCHMARK(BM_WildcardCompiled)->Arg(100)->Arg(1000);
BENCHMARK(BM_RegexCompiled)->Arg(100)->Arg(1000);
// Even 100 patterns mean 2000 tests by text in one iteration.
BENCHMARK(BM_RegexCompiledPerTest)->Arg(100);
BENCHMARK_MAIN();
