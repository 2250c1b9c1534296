#include "pellor/automation/engine/RequiredLiteral.h"
#include "pellor/automation/engine/LiteralScan.h"
#include "pellor/automation/engine/PatternSyntax.h"
#include "pellor/automation/engine/tests/EngineFixture.h"
#include "pellor/automation/engine/tests/PrefilterDifferential.h"

#include <chrono>
#include <random>

namespace pellor {

namespace {

using Strings = std::vector<std::string>;

// Far beyond any compile here, even under a sanitizer.
constexpr std::chrono::milliseconds kReadyBound{60000};

TEST(RequiredLiteral, Table)
{
    struct Case {
        const char* pattern;
        bool known;
        const char* prefix;
        const char* longest;
    } cases[] = {
        {"看起来.*想杀死你！", true, "看起来", "想杀死你！"},
        {"^你.*", true, "你", "你"},
        {"a.c", true, "a", "a"},
        {"ab*c", true, "a", "a"},
        {"a*bc", true, "", "bc"},
        {"(甲|乙)丙", true, "", "丙"},
        {"甲|乙", true, "", ""},
        {"[abc]+xyz", true, "", "xyz"},
        {"\\d+点经验", true, "", "点经验"},
        {"\\.x", true, ".x", ".x"},
        {"a{1,}b", true, "a", "a"},
        {"a{2}b", true, "aab", "aab"},
        {"(ab){2}c", true, "ab", "ab"},
        {"x(ab)c", true, "xabc", "xabc"},
        {"x$", true, "x", "x"},
        {"\\bx\\b", true, "x", "x"},
        {"(?<n>-?\\d+)秒", true, "", "秒"},
        {"(?i)abc", true, "", ""},
        {"(?i)a1(?-i)bc", true, "", "1bc"},
        // A repeat takes the last byte only: the lead byte stays.
        {"你?好", true, "\xC4", "好"},
        // Escaped double-byte characters are their own bytes.
        {"\\【战斗\\】", true, "【战斗】", "【战斗】"},
        {"\\你+", true, "你", "你"},
        {"\\你(好)?", true, "你", "你"},
        {"[\\你]|abc]xyz", true, "", ""},
        {"(?#[)((]x)abc)?", true, "", ""},
        // A stray lead byte pairs with nothing: the '*' repeats it.
        {"\x81*abc", true, "", "abc"},
        // Read differently by PCRE versions, or not read here: no promise.
        {"a{b", false, "", ""},
        {"a{,2}b", false, "", ""},
        {"\\x41bc", false, "", ""},
        {"\\cAb", false, "", ""},
        {"\\Qa\\E", false, "", ""},
        {"(a)\\1", false, "", ""},
        {"[[:alpha:]]x", false, "", ""},
        {"(*UTF)x", false, "", ""},
        {"(?m)x", false, "", ""},
        {"(?i)*x", false, "", ""},
        {"a(?#c)*", false, "", ""},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const RequiredLiteral r = RequiredLiteral::Of(c.pattern);
        EXPECT_EQ(r.known, c.known);
        EXPECT_EQ(r.prefix, c.prefix);
        EXPECT_EQ(r.longest, c.longest);
    }
}

// The prefixes a match begins with, read through alternatives.
TEST(PatternSyntax, PrefixesThroughAlternatives)
{
    struct Case {
        const char* pattern;
        Strings prefixes;
    } cases[] = {
        {"【闲聊】(?:张三|李四)：", {"【闲聊】张三", "【闲聊】李四"}},
        {"张三离开了|李四走了", {"张三离开了", "李四走了"}},
        {"(?:张三|李四)+\\S*。$", {"张三", "李四"}},
        {"ab{2}c*d", {"abb"}},
        {"a(b|)c", {"ab", "a"}},
        {"(a|.)b", {}},
        {"x|(?i)y", {}},
        {"a|b|c|d|e|f|g|h|i", {}}, // more than eight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto syntax = PatternSyntax::Parse(Regex::EscapeGbkTrailBytes(c.pattern));
        ASSERT_TRUE(syntax);
        EXPECT_EQ(syntax->Prefixes(8), c.prefixes);
    }
}

TEST(LiteralScan, FindsEveryLiteralOnceAlsoInsideOthers)
{
    LiteralScan scan;
    const uint32_t he = scan.Add("he"), she = scan.Add("she"), hers = scan.Add("hers"), gbk = scan.Add("杀死");
    const uint32_t zhang = scan.Add("张三"), zhao = scan.Add("赵四"); // one lead byte
    EXPECT_EQ(scan.Add("he"), he);
    scan.Build();
    auto scanned = [&](std::string_view text, bool prefixes) {
        std::vector<uint32_t> found;
        if (prefixes)
            scan.ScanPrefixes(text, found);
        else
            scan.Scan(text, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    };
    EXPECT_EQ(scanned("ushers, he 杀死", false), (std::vector<uint32_t>{he, she, hers, gbk}));
    EXPECT_TRUE(scanned("h e", false).empty());
    EXPECT_EQ(scanned("赵四见了张", false), std::vector<uint32_t>{zhao});
    EXPECT_EQ(scanned("hers she", true), (std::vector<uint32_t>{he, hers}));
    EXPECT_EQ(scanned("张三赵四", true), std::vector<uint32_t>{zhang});
    EXPECT_TRUE(scanned("x张三", true).empty());
}

// A corpus of patterns of every form and of lines built from the same
// words: matching with and without the prefilter fires the same records.
// The fixture's engine with the prefilter, beside one that tests every
// pattern in order, both on the same script.
class PrefilterCorpus : public EngineFixture {
public:
    void LoadBoth(const std::string& name, const std::string& script)
    {
        plain = std::make_unique<AutomationEngine>(otherHost, otherClock);
        plain->SetPrefilter(false);
        const std::string path = folder_.Write(name, script);
        for (auto* e : {engine.get(), plain.get()}) {
            ASSERT_TRUE(e->LoadScript(path, "", ""));
            e->TriggersEnabled = true;
        }
    }

    ManualEngineClock otherClock;
    RecordingHost otherHost;
    std::unique_ptr<AutomationEngine> plain;
};

TEST_F(PrefilterCorpus, SameFiringsWithAndWithoutThePrefilter)
{
    std::mt19937 random(20261226);
    const Strings words = {"你", "看起来", "想杀死你", "山贼", "走了过来", "获得", "经验", "点", "abc", "ABC", "12", "-3",
                           "。", "！", "(", ".", "刀", "剑", "x", "[", "$"};
    auto word = [&] { return words[random() % words.size()]; };
    auto text = [&](int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += word();
        return t;
    };
    const Strings forms = {"%", "%*%", "?%", "%?%", "*%", "R^%.*", "R%\\d+", "R(%|%)%", "R%[0-9]*%", "R.*%$",
                           "R%{1,2}", "R%{2}%", "R%+%", "R(?i)%", "R\\Q%\\E", "R%|%", "V@[v]%", "R%(?=%)", "R[%]+"};
    auto pattern = [&] {
        std::string form = forms[random() % forms.size()];
        std::string out;
        for (char c : form)
            out += c == '%' ? text(1 + random() % 2) : std::string(1, c);
        return out;
    };
    // Forms a reader of patterns easily gets wrong, then random ones.
    const Strings fixed = {"Rx{1,2}", "Rabc{0}ab", "R(x|abc){2}", "Rx{2,}", "R12{1}", "R\\.", "R[x]", "R你?看",
                           "R\\d点", "Rab(?#c)c", "R(?:ab)?c", "Rx{,2}", "R\\Qx\\E", "R(?i)ABC", "R(?=a)abc"};
    std::string script = "[Setting]\nTrigerSetNum=5\nTrigerShareNum=80\n";
    for (int i = 1; i <= 80; ++i)
        script += "[Share_" + std::to_string(i) + "]\nmsg=" + (i <= int(fixed.size()) ? fixed[i - 1] : pattern()) +
                  "\ncmd=/s" + std::to_string(i) + "\ntmr=100000\n";
    for (int s = 1; s <= 5; ++s) {
        script += "[TrigerSet_" + std::to_string(s) + "]\nKEY=" + pattern() + "\nTrigerNum=20\n";
        for (int m = 1; m <= 20; ++m)
            script += "[Triger" + std::to_string(s) + "_" + std::to_string(m) + "]\nmsg=" + pattern() + "\ncmd=/t\ntmr=100000\n";
    }
    script += "[Seek]\nSeek_Num=5\n";
    for (int i = 1; i <= 5; ++i)
        script += "Seek_" + std::to_string(i) + "=" + text(1) + "[n" + std::to_string(i) + "]" + text(1) + "\n";

    ASSERT_NO_FATAL_FAILURE(LoadBoth("corpus.ini", script));
    host.Variables["v"] = otherHost.Variables["v"] = "刀";

    // Pattern by pattern: every pattern that matches a line is a candidate.
    TriggerPrefilter filter;
    std::vector<TriggerPrefilter::Pattern> shared, seek;
    for (const CommandRecord& r : plain->Script.SharedTriggers)
        shared.push_back({r.Msg, r.Compiled.get(), !r.Compiled && CommandRecord::IsVariablePattern(r.Msg)});
    for (const CapturePattern& c : plain->Script.SeekPatterns)
        seek.push_back({c.Expression, c.Compiled.get(), false});
    filter.AddGroup(shared, true);
    filter.AddGroup(seek, false);
    filter.Build();
    // Candidates and firing as the database narrows them.
    ASSERT_TRUE(filter.WaitReady(kReadyBound));
    ASSERT_TRUE(PrefilterReady(kReadyBound));
    auto candidates = [&](std::size_t group, std::size_t count, const std::string& line) {
        std::vector<uint32_t> hits, out;
        TriggerPrefilter::Cursor order(&filter, group, count, line, hits);
        for (uint32_t i; order.Next(i);)
            out.push_back(i);
        EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
        return out;
    };
    int matches = 0;
    for (int n = 0; n < 4000; ++n) {
        const std::string line = text(1 + random() % 6);
        const std::vector<uint32_t> sharedCandidates = candidates(0, shared.size(), line);
        for (uint32_t i = 0; i < shared.size(); ++i)
            if (shared[i].compiled && shared[i].compiled->MatchesAtStart(line)) {
                ++matches;
                ASSERT_TRUE(std::binary_search(sharedCandidates.begin(), sharedCandidates.end(), i))
                    << line << " / " << shared[i].text;
            }
        const std::vector<uint32_t> seekCandidates = candidates(1, seek.size(), line);
        for (uint32_t i = 0; i < seek.size(); ++i) {
            Regex::Match m;
            if (seek[i].compiled && seek[i].compiled->Search(line, m))
                ASSERT_TRUE(std::binary_search(seekCandidates.begin(), seekCandidates.end(), i))
                    << line << " / " << seek[i].text;
        }
    }
    EXPECT_GT(matches, 1000);

    int fired = 0;
    for (int n = 0; n < 4000; ++n) {
        const std::string line = text(1 + random() % 6);
        SCOPED_TRACE(line);
        bool a = false, b = false;
        host.Ui([&] { a = engine->MatchLine(line); });
        otherHost.Ui([&] { b = plain->MatchLine(line); });
        ASSERT_EQ(a, b);
        ASSERT_EQ(engine->CurrentSet, plain->CurrentSet);
        ASSERT_EQ(engine->FiredRecord().Section, plain->FiredRecord().Section);
        fired += a;
    }
    EXPECT_EQ(host.Entries("var:"), otherHost.Entries("var:"));
    EXPECT_GT(fired, 100); // the corpus exercises firing
    EXPECT_FALSE(host.Entries("var:").empty());
    plain.reset();
}

// Random scripts from the pattern grammar against random lines, each seed
// a script: the prefiltered engine does exactly what testing every pattern
// in order does, with its databases compiled and while they still compile.
TEST(PrefilterDifferential, RandomScriptsFireAsEveryPatternInOrder)
{
    using Databases = PrefilterDifferential::Databases;
    const ScratchFolder folder("differential");
    for (Databases databases : {Databases::Ready, Databases::PendingThenReady}) {
        const bool pending = databases == Databases::PendingThenReady;
        SCOPED_TRACE(pending ? "pending, then ready" : "ready");
        int fired = 0, pendingLines = 0;
        for (unsigned seed = 1; seed <= 300; ++seed) {
            std::mt19937 random(seed);
            PrefilterDifferential run([&](uint32_t n) { return static_cast<uint32_t>(random() % n); });
            const std::string problem = run.Run(folder.Path(""), 200, databases);
            ASSERT_EQ(problem, "") << "seed " << seed;
            fired += run.Fired();
            pendingLines += run.PendingLines();
        }
        EXPECT_GT(fired, 2000); // the lines meet the patterns often enough to tell
        if (pending)
            EXPECT_GT(pendingLines, 10000);
        else
            EXPECT_EQ(pendingLines, 0);
    }
}

// The prefilter follows the script through its generation and the sizes
// of its lists, never by a look at each pattern.
class PrefilterFollowsTheScript : public EngineFixture {
public:
    // The first shared trigger's pattern becomes 乙* in place.
    void ChangeInPlace(bool announced)
    {
        host.Ui([&] {
            CommandRecord& r = engine->Script.SharedTriggers[0];
            r.Msg = "乙*";
            r.Prepare("", "", "", true);
            if (announced)
                engine->ScriptChanged();
        });
    }
};

TEST_F(PrefilterFollowsTheScript, EditsInPlaceAndListsThatGrow)
{
    Load(Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=甲*", "cmd=/a", "tmr=100000"}));
    EXPECT_TRUE(Line("甲来了"));
    ChangeInPlace(true);
    EXPECT_FALSE(Line("甲来了"));
    EXPECT_TRUE(Line("乙来了"));
    host.Ui([&] {
        CapturePattern capture("乙[n]");
        capture.Compile("", "", "");
        engine->Script.SeekPatterns.push_back(capture);
        FilterPattern filter("丙.*");
        filter.Compile("", "", "");
        engine->Script.Filters.push_back(filter);
    });
    Line("乙12");
    EXPECT_EQ(host.Variables["n"], "12");
    EXPECT_TRUE(engine->IsFiltered("丙丁"));
}

// A catch-all pattern needs no test, but only as it was compiled when the
// prefilter was built, only where matches count at the first byte, and
// only in the forms that match every line for certain.
TEST(TriggerPrefilter, OnlyCatchAllPatternsMatchEveryLine)
{
    struct Case {
        const char* text;
        bool everyLine;
    } cases[] = {
        {".*", true}, {"^.*", true}, {".*.*", true}, {".*x", false}, {".+", false}, {".", false},
        {"(.*)", false}, {".*$", false}, {"^", false}, {"x.*", false}, {".?.*", false}, {"^^.*", false},
    };
    const Strings lines = {"", "你好", "\n", "x\ny", std::string(100000, 'a'), std::string(3, '\0')};
    std::vector<RegexHandle> compiled;
    std::vector<TriggerPrefilter::Pattern> patterns;
    for (const Case& c : cases) {
        compiled.push_back(Regex::Compile(c.text, Regex::Anchor::AtStart));
        ASSERT_TRUE(compiled.back()) << c.text;
        patterns.push_back({c.text, compiled.back().get(), false});
    }
    TriggerPrefilter filter;
    filter.AddGroup(patterns, true);
    filter.AddGroup(patterns, false);
    filter.Build();
    const RegexHandle other = Regex::Compile(".*", Regex::Anchor::AtStart);
    for (const std::string& line : lines) {
        std::vector<uint32_t> hits;
        TriggerPrefilter::Cursor atStart(&filter, 0, patterns.size(), line, hits);
        TriggerPrefilter::Cursor anywhere(&filter, 1, patterns.size(), line, hits);
        TriggerPrefilter::Cursor none(nullptr, 0, patterns.size(), line, hits);
        for (uint32_t i = 0; i < patterns.size(); ++i) {
            SCOPED_TRACE(cases[i].text);
            EXPECT_EQ(atStart.MatchesEveryLine(i, compiled[i].get()), cases[i].everyLine);
            if (cases[i].everyLine)
                EXPECT_TRUE(compiled[i]->MatchesAtStart(line)) << line.size();
            EXPECT_FALSE(atStart.MatchesEveryLine(i, other.get()));
            EXPECT_FALSE(atStart.MatchesEveryLine(i, nullptr));
            EXPECT_FALSE(anywhere.MatchesEveryLine(i, compiled[i].get()));
            EXPECT_FALSE(none.MatchesEveryLine(i, compiled[i].get()));
        }
    }
}

// A catch-all trigger compiled again in place is tested as it now reads,
// even before the engine is told of the edit, and even where the new
// compile could land where the catch-all was.
TEST_F(PrefilterFollowsTheScript, ACatchAllCompiledAgainIsTestedAgain)
{
    Load(Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=*", "cmd=/a", "tmr=100000"}));
    EXPECT_TRUE(Line("甲来了"));
    const void* catchAll = nullptr;
    host.Ui([&] { catchAll = engine->Script.SharedTriggers[0].Compiled.get(); });
    // Freed, its address soon comes back to a compile of the same size.
    bool sameAddress = false;
    for (int i = 0; i < 200 && !sameAddress; ++i) {
        ChangeInPlace(false);
        host.Ui([&] { sameAddress = engine->Script.SharedTriggers[0].Compiled.get() == catchAll; });
    }
    EXPECT_FALSE(Line("甲来了"));
    EXPECT_TRUE(Line("乙来了"));
}

// Patterns without a literal of their own are narrowed by the whole
// pattern: classes only, caseless text, alternation at the top.
TEST(TriggerPrefilter, PatternsWithoutALiteralAreNarrowedByTheWholePattern)
{
    const Strings texts = {"\\D{4}[1]\\D{8}\\D\\D(.+)$", "(?i)abc", "甲|乙", "[0-9]+点"};
    std::vector<RegexHandle> compiled;
    std::vector<TriggerPrefilter::Pattern> patterns;
    for (const std::string& t : texts) {
        compiled.push_back(Regex::Compile(t, Regex::Anchor::AtStart));
        ASSERT_TRUE(compiled.back()) << t;
        patterns.push_back({t, compiled.back().get(), false});
    }
    TriggerPrefilter filter;
    filter.AddGroup(patterns, true);
    filter.Build();
    ASSERT_TRUE(filter.WaitReady(kReadyBound));
    struct Case {
        const char* line;
        std::vector<uint32_t> candidates;
    } cases[] = {
        {"wxyz1efghijklXYrest", {0}}, {"ABC来了", {1}}, {"乙来了", {2}}, {"12点", {3}}, {"来了丙", {}}, {"点12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<uint32_t> hits, out;
        TriggerPrefilter::Cursor order(&filter, 0, patterns.size(), c.line, hits);
        for (uint32_t i; order.Next(i);)
            out.push_back(i);
        EXPECT_EQ(out, c.candidates);
        for (uint32_t i = 0; i < patterns.size(); ++i)
            if (compiled[i]->MatchesAtStart(c.line))
                EXPECT_NE(std::find(out.begin(), out.end(), i), out.end()) << i;
    }
}

// A name of three GBK characters, a different one for each i below 90000.
std::string ManyName(std::size_t i)
{
    auto character = [](std::size_t k) {
        k %= 3760; // the first level of GB2312: 40 lead bytes of 94 characters
        return std::string{static_cast<char>(0xB0 + k / 94), static_cast<char>(0xA1 + k % 94)};
    };
    return character(i) + character(100 + i / 3760) + "一";
}

// Of many patterns each reached only through a literal of its own, tests
// run interpreted (their translated code would be cold); what is tested on
// every line, a shared prefix's patterns and a small group run as compiled.
TEST(TriggerPrefilter, ManySpecificPatternsAreTestedInterpreted)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 3000; ++i)
        texts.push_back("^(?:" + ManyName(i) + "|" + ManyName(i + 40000) + ")\\S*。$");
    for (int i = 0; i < 20; ++i) // one prefix for twenty patterns
        texts.push_back("【闲聊】\\S+" + std::to_string(i));
    std::vector<RegexHandle> compiled;
    std::vector<TriggerPrefilter::Pattern> many, few;
    for (const std::string& t : texts) {
        compiled.push_back(Regex::Compile(t, Regex::Anchor::AtStart));
        ASSERT_TRUE(compiled.back()) << t;
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        many.push_back({texts[i], compiled[i].get(), false});
    many.push_back({"V@[v]x", nullptr, true}); // expanded at each test
    for (std::size_t i = 0; i < 100; ++i)
        few.push_back({texts[i], compiled[i].get(), false});
    TriggerPrefilter filter;
    filter.AddGroup(many, true);
    filter.AddGroup(few, true);
    filter.Build();
    ASSERT_TRUE(filter.WaitReady(kReadyBound));
    std::vector<uint32_t> hits;
    TriggerPrefilter::Cursor large(&filter, 0, many.size(), "x", hits);
    TriggerPrefilter::Cursor small(&filter, 1, few.size(), "x", hits);
    TriggerPrefilter::Cursor none(nullptr, 0, many.size(), "x", hits);
    for (uint32_t i = 0; i < many.size(); ++i) {
        SCOPED_TRACE(many[i].text);
        EXPECT_EQ(large.RunFor(i) == Regex::Run::Interpreted, i < 3000);
        EXPECT_EQ(none.RunFor(i), Regex::Run::AsCompiled);
        if (i < few.size())
            EXPECT_EQ(small.RunFor(i), Regex::Run::AsCompiled);
    }
}

// Thousands of triggers tested interpreted fire exactly as testing every
// pattern in order does.
TEST_F(PrefilterCorpus, ManySpecificTriggersFireAsEveryPatternInOrder)
{
    constexpr int kTriggers = 2600;
    std::string script = "[Setting]\nTrigerShareNum=" + std::to_string(kTriggers) + "\n";
    for (int i = 0; i < kTriggers; ++i) {
        // Now and then a pattern without a literal of its own among them.
        const std::string msg = i % 50 == 7 ? "R^\\S{4}" + ManyName(i).substr(4) + "\\S*？$"
                                            : "R^(?:" + ManyName(i) + "|" + ManyName(i + 40000) + ")\\S*。$";
        script += "[Share_" + std::to_string(i + 1) + "]\nmsg=" + msg + "\ncmd=/t" + std::to_string(i) + "\ntmr=100000\n";
    }
    ASSERT_NO_FATAL_FAILURE(LoadBoth("many.ini", script));
    ASSERT_TRUE(PrefilterReady(kReadyBound));
    std::mt19937 random(20261227);
    const Strings ends = {"离开了。", " 离开了。", "来了？", "。", "", "走了"};
    int fired = 0;
    for (int n = 0; n < 1500; ++n) {
        // Names of triggers, of no trigger, and their halves.
        const std::size_t which = random() % (kTriggers + 400);
        std::string line = ManyName(random() % 2 ? which : which + 40000);
        if (random() % 5 == 0)
            line = line.substr(0, 2 * (random() % 3));
        line += ends[random() % ends.size()];
        SCOPED_TRACE(line);
        bool a = false, b = false;
        host.Ui([&] { a = engine->MatchLine(line); });
        otherHost.Ui([&] { b = plain->MatchLine(line); });
        ASSERT_EQ(a, b);
        ASSERT_EQ(engine->FiredRecord().Section, plain->FiredRecord().Section);
        fired += a;
    }
    EXPECT_GT(fired, 300);
    plain.reset();
}

// The automaton against a plain search, over many literals that share
// their first bytes and lie inside one another.
TEST(LiteralScan, FindsWhatAPlainSearchFinds)
{
    std::mt19937 random(7);
    const Strings pieces = {"张", "赵", "三", "a", "b", "ab", "一"};
    auto text = [&](int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += pieces[random() % pieces.size()];
        return t;
    };
    LiteralScan scan;
    Strings literals;
    for (int i = 0; i < 400; ++i) {
        const std::string l = text(1 + random() % 5);
        if (scan.Add(l) == literals.size())
            literals.push_back(l);
    }
    scan.Build();
    for (int n = 0; n < 2000; ++n) {
        const std::string line = text(random() % 12);
        SCOPED_TRACE(line);
        std::vector<uint32_t> found, prefixes;
        scan.Scan(line, found);
        scan.ScanPrefixes(line, prefixes);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::sort(prefixes.begin(), prefixes.end());
        std::vector<uint32_t> expectFound, expectPrefixes;
        for (uint32_t id = 0; id < literals.size(); ++id) {
            // Byte search: a literal may begin on a trail byte, as it does for the automaton.
            if (line.find(literals[id]) != std::string::npos)
                expectFound.push_back(id);
            if (line.compare(0, literals[id].size(), literals[id]) == 0)
                expectPrefixes.push_back(id);
        }
        ASSERT_EQ(found, expectFound);
        ASSERT_EQ(prefixes, expectPrefixes);
    }
}

} // namespace

}  // namespace pellor
