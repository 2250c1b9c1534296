#include "pellor/automation/engine/DatabaseCompiler.h"
#include "pellor/automation/engine/PatternDatabase.h"
#include "pellor/automation/engine/tests/EngineFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace pellor {

namespace {

using Ids = std::vector<uint32_t>;
using Strings = std::vector<std::string>;

// Far beyond any compile here, even under a sanitizer.
constexpr std::chrono::milliseconds kBound{60000};

// The compile thread waits before each compile while this lives (or until
// released); however the test ends, it lets go.
class CompilerHold {
public:
    CompilerHold() { DatabaseCompiler::Shared().HoldForTest(true); }
    ~CompilerHold() { Release(); }
    void Release() { DatabaseCompiler::Shared().HoldForTest(false); }
};

// The whole compile refuses what the predicate names while this lives.
class RefusingInCompile {
public:
    explicit RefusingInCompile(std::function<bool(std::string_view)> refuse)
    {
        PatternDatabase::RefuseInCompileForTest(std::move(refuse));
    }
    ~RefusingInCompile() { PatternDatabase::RefuseInCompileForTest(nullptr); }
};

// Ids a scan names, sorted; ok tells whether it ran.
Ids Scanned(const PatternDatabase& db, std::string_view text, bool& ok)
{
    Ids ids;
    ok = db.Scan(text, ids);
    std::sort(ids.begin(), ids.end());
    return ids;
}

Ids IdsFrom(uint32_t first, std::size_t count)
{
    Ids ids;
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(first + static_cast<uint32_t>(i));
    return ids;
}

// What the compile leaves out, and when: one by one at the build, by the
// whole compile (then every scan names it), or the whole compile fails
// (then no scan runs, and every expression may match).
TEST(PatternDatabase, RefusalsAtTheBuildAndInTheWholeCompile)
{
    struct Case {
        const char* name;
        Strings expressions; // ids 10, 11, ...
        bool atStart;
        const char* refuseInCompile; // a part of the expressions the whole compile refuses; null: none
        Ids refusedAtBuild;
        bool scans;
        std::vector<std::pair<std::string, Ids>> lines;
    } cases[] = {
        {"all compiled", {"ab+c", "x\\d+y", "(?:q|z)w"}, false, nullptr, {}, true,
         {{"abbc", {10}}, {"--x12y--", {11}}, {"zw", {12}}, {"nothing", {}}}},
        {"all compiled, at the start", {"ab+c", "x\\d+y"}, true, nullptr, {}, true,
         {{"abc!", {10}}, {"-abc", {}}, {"x1y", {11}}}},
        {"one refused at the build", {"ab+c", "a?", "x\\d+y"}, false, nullptr, {11}, true,
         {{"abc", {10}}, {"", {}}, {"x1y", {12}}}},
        {"one refused by the whole compile", {"ab+c", "x\\d+y", "(?:q|z)w"}, false, "x\\d+y", {}, true,
         {{"abbc", {10, 11}}, {"zw", {11, 12}}, {"none", {11}}}},
        {"one refused by the whole compile, at the start", {"ab+c", "x\\d+y"}, true, "x\\d+y", {}, true,
         {{"abc", {10, 11}}, {"-", {11}}}},
        {"every one refused by the whole compile", {"ab+c", "x\\d+y"}, false, "", {}, true,
         {{"abc", {10, 11}}, {"-", {10, 11}}}},
        // Too large for Vectorscan, which does not say which one.
        {"the whole compile fails", {"ab+c", "(?:(?:a{255}){255}){4}"}, false, nullptr, {}, false,
         {{"abc", {}}, {"-", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefusingInCompile refusing([part = std::string(c.refuseInCompile ? c.refuseInCompile : "-none-")](
                                       std::string_view e) { return e.find(part) != std::string_view::npos; });
        PatternDatabase db;
        Ids refused;
        db.Build(c.expressions, IdsFrom(10, c.expressions.size()), c.atStart, refused);
        EXPECT_EQ(refused, c.refusedAtBuild);
        ASSERT_TRUE(db.WaitReady(kBound));
        for (const auto& [line, ids] : c.lines) {
            SCOPED_TRACE(line);
            bool ok = false;
            const Ids found = Scanned(db, line, ok);
            EXPECT_EQ(ok, c.scans);
            if (ok)
                EXPECT_EQ(found, ids);
        }
    }
}

TEST(PatternDatabase, ScansFailUntilTheCompileIsPublished)
{
    CompilerHold hold;
    PatternDatabase db;
    Ids refused;
    db.Build({"ab+c", "x\\d+y"}, {3, 7}, false, refused);
    EXPECT_TRUE(refused.empty());
    bool ok = true;
    Scanned(db, "abc", ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(db.WaitReady(std::chrono::milliseconds(0)));
    hold.Release();
    ASSERT_TRUE(db.WaitReady(kBound));
    EXPECT_EQ(Scanned(db, "abc", ok), Ids{3});
    EXPECT_TRUE(ok);
    EXPECT_EQ(Scanned(db, "x1y abc", ok), (Ids{3, 7}));
    EXPECT_TRUE(Scanned(db, "nothing", ok).empty());
    EXPECT_TRUE(ok);
}

// At exit a compile in flight, held even, is waited for and its result
// freed: the process ends cleanly (a leak checker would change the code).
TEST(DatabaseCompilerDeathTest, ACompileInFlightAtExitIsWaitedFor)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(120); // a hang at exit ends the child, not the test
            DatabaseCompiler::Shared().HoldForTest(true);
            {
                Strings expressions;
                for (int i = 0; i < 300; ++i)
                    expressions.push_back("\\D{3}[" + std::to_string(i % 10) + "]\\D{" + std::to_string(4 + i % 7) +
                                          "}[" + std::to_string(i / 10 % 10) + "]\\d{2}");
                PatternDatabase db;
                Ids refused;
                db.Build(expressions, IdsFrom(0, expressions.size()), true, refused);
                if (!DatabaseCompiler::Shared().WaitHeldForTest(kBound))
                    std::_Exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// Triggers made of classes only: the database alone narrows them.
const char* const kClassTriggers[] = {"\\D{2}[0]\\D[1](.+)$", "[0-9]+两银子", "[a-z]+走了过来", "\\d\\D\\d"};

std::string ClassScript(std::size_t extra, const char* firstCommand = "/t1")
{
    const std::size_t n = std::size(kClassTriggers) + extra;
    std::string s = "[Setting]\nTrigerShareNum=" + std::to_string(n) + "\n";
    for (std::size_t i = 1; i <= n; ++i) {
        // More of them, none matching the lines below, to make the compile long.
        const std::string msg = i <= std::size(kClassTriggers)
                                    ? kClassTriggers[i - 1]
                                    : "\\D{3}[" + std::to_string(i % 10) + "]\\D{" + std::to_string(4 + i % 7) +
                                          "}[" + std::to_string(i / 10 % 10) + "]\\d{2}";
        s += "[Share_" + std::to_string(i) + "]\nmsg=R" + msg + "\ncmd=" + (i == 1 ? firstCommand : "/t" + std::to_string(i)) +
             "\ntmr=100000\n";
    }
    return s;
}

// Lines and the trigger each fires ("" none).
const std::pair<const char*, const char*> kClassLines[] = {
    {"ab0c1xyz", "Share_1"}, {"12两银子", "Share_2"}, {"abc走了过来", "Share_3"}, {"1x2", "Share_4"},
    {"没有", ""},            {"两银子", ""},          {"x走了过来", "Share_3"},   {"abc", ""},
};

class PrefilterDatabase : public EngineFixture {
public:
    void LoadQuietly(const std::string& name, const std::string& script)
    {
        const std::string path = folder_.Write(name, script);
        host.Ui([&] {
            ASSERT_TRUE(engine->LoadScript(path, "", ""));
            engine->TriggersEnabled = true;
        });
    }
    // The trigger the line fires, "" none.
    std::string Fires(const std::string& line)
    {
        return Line(line) ? engine->FiredRecord().Section : std::string();
    }
    void ExpectClassLinesFire(const char* when)
    {
        SCOPED_TRACE(when);
        for (const auto& [line, section] : kClassLines)
            EXPECT_EQ(Fires(line), section) << line;
    }
    bool Pending()
    {
        bool pending = false;
        host.Ui([&] { pending = !engine->WaitPrefilterReady(std::chrono::milliseconds(0)); });
        return pending;
    }
};

TEST_F(PrefilterDatabase, LinesFireWhileTheCompileIsPendingAsOnceReady)
{
    CompilerHold hold;
    LoadQuietly("classes.ini", ClassScript(20));
    ASSERT_TRUE(DatabaseCompiler::Shared().WaitHeldForTest(kBound));
    ASSERT_TRUE(Pending());
    ExpectClassLinesFire("pending");
    EXPECT_TRUE(Pending());
    hold.Release();
    ASSERT_TRUE(PrefilterReady(kBound));
    ExpectClassLinesFire("ready");
}

// A load, or the engine's end, while a compile runs does not wait for it:
// the compile finishes for nobody, one not started is skipped, and the
// newest script's database is the one that becomes ready.
TEST_F(PrefilterDatabase, AReloadDuringACompileDoesNotWaitForIt)
{
    const std::string older = folder_.Write("older.ini", ClassScript(20, "/older"));
    const std::string newer = folder_.Write("newer.ini", ClassScript(20, "/newer"));
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "the engine destroyed" : "loaded again");
        DatabaseCompiler& compiler = DatabaseCompiler::Shared();
        CompilerHold hold;
        host.Ui([&] { ASSERT_TRUE(engine->LoadScript(older, "", "")); });
        // The older script's compile has started: it waits at the hold.
        ASSERT_TRUE(compiler.WaitHeldForTest(kBound));
        const uint64_t posted = compiler.Posted(), skipped = compiler.Skipped(), finished = compiler.Finished();
        auto reload = std::async(std::launch::async, [&] {
            if (destroy) {
                engine.reset();
                engine = std::make_unique<AutomationEngine>(host, clock);
            }
            host.Ui([&] {
                // The first of these is given up before its compile starts.
                engine->LoadScript(older, "", "");
                engine->LoadScript(newer, "", "");
                engine->TriggersEnabled = true;
            });
        });
        const bool returned = reload.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        hold.Release();
        reload.get();
        ASSERT_TRUE(returned) << "the load waited for the compile in flight";
        ASSERT_TRUE(PrefilterReady(kBound));
        EXPECT_EQ(compiler.Posted() - posted, 2u);
        EXPECT_EQ(compiler.Skipped() - skipped, 1u);
        EXPECT_GE(compiler.Finished() - finished, 1u); // the older one, done before the newest started
        EXPECT_EQ(Fires("ab0c1xyz"), "Share_1");
        EXPECT_EQ(engine->FiredRecord().Cmd, Strings{"/newer"});
    }
}

// Lines matched on the engine's thread while the compile thread publishes
// the database (the race detector watches the hand-over).
TEST_F(PrefilterDatabase, LinesMatchWhileTheDatabaseIsPublished)
{
    CompilerHold hold;
    LoadQuietly("classes.ini", ClassScript(400));
    ASSERT_TRUE(DatabaseCompiler::Shared().WaitHeldForTest(kBound));
    ExpectClassLinesFire("pending");
    hold.Release();
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    int rounds = 0;
    while (Pending() && std::chrono::steady_clock::now() < deadline) {
        for (const auto& [line, section] : kClassLines)
            ASSERT_EQ(Fires(line), section) << line << " in round " << rounds;
        ++rounds;
    }
    ASSERT_FALSE(Pending());
    ExpectClassLinesFire("ready");
}

// A trigger the whole compile refuses is still tested on every line.
TEST_F(PrefilterDatabase, ATriggerTheWholeCompileRefusesStillFires)
{
    CompilerHold hold;
    // The first expression of the first compile: the first trigger's.
    RefusingInCompile refusing([first = std::string()](std::string_view e) mutable {
        if (first.empty())
            first = e;
        return e == first;
    });
    LoadQuietly("classes.ini", ClassScript(20));
    // Every compile before this one has ended.
    ASSERT_TRUE(DatabaseCompiler::Shared().WaitHeldForTest(kBound));
    hold.Release();
    ASSERT_TRUE(PrefilterReady(kBound));
    ExpectClassLinesFire("ready");
}

// Switched off, the prefilter compiles no database; switched on, the next
// line builds it.
TEST_F(PrefilterDatabase, WithoutThePrefilterNoDatabaseIsCompiled)
{
    DatabaseCompiler& compiler = DatabaseCompiler::Shared();
    const uint64_t posted = compiler.Posted();
    engine->SetPrefilter(false);
    LoadQuietly("classes.ini", ClassScript(20));
    EXPECT_EQ(compiler.Posted(), posted);
    ExpectClassLinesFire("off");
    EXPECT_EQ(compiler.Posted(), posted);
    engine->SetPrefilter(true);
    ExpectClassLinesFire("switched on");
    EXPECT_EQ(compiler.Posted(), posted + 1);
    ASSERT_TRUE(PrefilterReady(kBound));
    ExpectClassLinesFire("ready");
}

} // namespace

}  // namespace pellor
