/*
 * Runs two engines side by side on the same random script and lines, one with the prefilter and
 * one testing every pattern, and reports the first difference. Script builds its triggers from
 * Pattern, Piece and Word, and Line draws from the same words so that matches are likely. All
 * random choices go through choose_, whose answer must be below its argument because it is used as
 * an array index. Run can also hold the compile thread, so that the first half of the lines meets
 * databases that are still pending.
 */
#include "pellor/automation/engine/tests/PrefilterDifferential.h"

#include "pellor/automation/engine/AutomationEngine.h"
#include "pellor/automation/engine/DatabaseCompiler.h"
#include "pellor/automation/engine/tests/ManualEngineClock.h"
#include "pellor/automation/engine/tests/RecordingHost.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace pellor {

namespace {

constexpr std::chrono::milliseconds kReadyBound{60000};

// GBK words: full-width brackets, characters whose second byte is '[',
// '\', ']', '^', '{', '|', '}' or a letter, shared lead bytes (张 赵),
// ASCII in both cases and digits.
const char* const kWords[] = {"你", "好", "看起来", "【", "】", "战斗", "经验", "张三", "赵四", "点", "盶", "盵",
                              "盷", "盺", "眥", "眧", "眪", "盿", "盇", "abc", "ABC", "aB", "x", "12", "-3", "。",
                              "！", " ", "(", ")", "[", "]", "*", "."};
constexpr uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

// Some entries are incomplete by themselves, such as a lone "[" or "{". Generated patterns
// therefore need not be valid, and the two engines have to agree on those as well.
const char* const kAtoms[] = {".", ".*", "\\d+", "\\d", "\\s", "\\w+", "\\S*", "\\D", "^", "$", "\\b", "\\.",
                              "\\(", "\\[", "\\-", "\\\\", "\\a", "\\x41", "\\Qa\\E", "[", "]", "{", "}", "|"};
constexpr uint32_t kAtomCount = sizeof kAtoms / sizeof kAtoms[0];

const char* const kQuantifiers[] = {"?", "*", "+", "{1,2}", "{2}", "{0}", "{1,}", "{,2}", "*?", "++", "{x"};
constexpr uint32_t kQuantifierCount = sizeof kQuantifiers / sizeof kQuantifiers[0];

// Lists the patterns as loaded, shared triggers first, then each set with its key, the captures
// and the filters, to go with a reported difference.
std::string ReadableTriggers(const AutomationEngine& e)
{
    std::string out;
    for (const CommandRecord& r : e.Script.SharedTriggers)
        out += r.Section + "=" + r.Msg + "\n";
    for (const TriggerSet& set : e.Script.TriggerSets) {
        out += "KEY=" + set.KEY + "\n";
        for (const CommandRecord& r : set.Triggers)
            out += r.Section + "=" + r.Msg + "\n";
    }
    for (const CapturePattern& c : e.Script.SeekPatterns)
        out += "Seek=" + c.Pattern + "\n";
    for (const FilterPattern& f : e.Script.Filters)
        out += "Filter=" + f.Pattern + "\n";
    return out;
}

// The map is ordered by name, so the texts of two engines line up, as in "n1=12;v=好;".
std::string Joined(const std::map<std::string, std::string>& variables)
{
    std::string out;
    for (const auto& [name, value] : variables)
        out += name + "=" + value + ";";
    return out;
}

} // namespace

std::string PrefilterDifferential::Word() { return kWords[choose_(kWordCount)]; }

std::string PrefilterDifferential::Piece(int depth)
{
    // Cases 8 and up call Pattern with a smaller depth, and at depth 0 they are out of reach,
    // which ends the recursion. Pattern(2) thus nests these groups at most two deep.
    switch (choose_(depth > 0 ? 12 : 8)) {
    case 0:
    case 1:
    case 2:
        return Word();
    case 3:
        return "\\" + Word(); // an escape, often before a double-byte character
    case 4:
        return kAtoms[choose_(kAtomCount)];
    case 5: {
        // Builds a class of one to three members. Word may itself give "]", so the class can close
        // earlier than the bracket added at the end.
        std::string c = "[";
        if (choose_(3) == 0)
            c += "^";
        if (choose_(4) == 0)
            c += "]";
        for (uint32_t n = 1 + choose_(3); n > 0; --n)
            c += choose_(3) == 0 ? "\\" + Word() : choose_(4) == 0 ? std::string("a-z") : Word();
        return c + "]";
    }
    case 6:
        return Word() + kQuantifiers[choose_(kQuantifierCount)];
    case 7:
        return "(?#" + Word() + Word() + ")";
    case 8:
        return "(" + Pattern(depth - 1) + ")" + (choose_(2) ? kQuantifiers[choose_(kQuantifierCount)] : "");
    case 9:
        return "(" + Pattern(depth - 1) + "|" + Pattern(depth - 1) + ")";
    case 10:
        return (choose_(2) ? "(?i:" : "(?:") + Pattern(depth - 1) + ")";
    default:
        return (choose_(2) ? "(?=" : "(?<n>") + Pattern(depth - 1) + ")";
    }
}

// Joins one to four pieces. The optional "|" stands outside any group and so splits the whole
// pattern: "ab" becomes "ab|c", not "a(b|c)".
std::string PrefilterDifferential::Pattern(int depth)
{
    std::string p = choose_(8) == 0 ? "(?i)" : "";
    for (uint32_t n = 1 + choose_(4); n > 0; --n)
        p += Piece(depth);
    if (choose_(8) == 0)
        p += "|" + Piece(depth);
    return p;
}

std::string PrefilterDifferential::Line()
{
    std::string line;
    for (uint32_t n = 1 + choose_(6); n > 0; --n)
        line += Word();
    return line;
}

std::string PrefilterDifferential::Script()
{
    // Regular expressions, wildcard patterns (whose other bytes keep their
    // meaning) and "V@" patterns, each at random.
    auto trigger = [&] {
        switch (choose_(6)) {
        case 0:
            return Word() + "*" + Word();
        case 1:
            return "*" + Piece(1) + "?" + Word();
        case 2:
            // Run gives the variable v a random word before the first line.
            return "V@" + Word() + "[v]";
        default:
            return "R" + Pattern(2);
        }
    };
    // At least one shared trigger and at most ten; sets, captures and filters may be absent, so
    // scripts without them are covered too.
    const uint32_t shared = 1 + choose_(10), sets = choose_(3), seek = choose_(4), filters = choose_(3);
    std::string s = "[Setting]\nTrigerSetNum=" + std::to_string(sets) + "\nTrigerShareNum=" + std::to_string(shared) +
                    "\n";
    // The long delay keeps commands from running: the clocks in Run are never advanced, so a
    // firing is recorded but does not become due.
    for (uint32_t i = 1; i <= shared; ++i)
        s += "[Share_" + std::to_string(i) + "]\nmsg=" + trigger() + "\ncmd=/s" + std::to_string(i) + "\ntmr=100000\n";
    for (uint32_t j = 1; j <= sets; ++j) {
        const uint32_t n = 1 + choose_(5);
        s += "[TrigerSet_" + std::to_string(j) + "]\nKEY=" + trigger() + "\nTrigerNum=" + std::to_string(n) + "\n";
        for (uint32_t m = 1; m <= n; ++m)
            s += "[Triger" + std::to_string(j) + "_" + std::to_string(m) + "]\nmsg=" + trigger() +
                 "\ncmd=/t\ntmr=100000\n";
    }
    s += "[Seek]\nSeek_Num=" + std::to_string(seek) + "\n";
    // Every capture writes a variable of its own, n1, n2 and so on, so a wrong or missed capture
    // can be told by its name.
    for (uint32_t i = 1; i <= seek; ++i)
        s += "Seek_" + std::to_string(i) + "=" + Piece(1) + "[n" + std::to_string(i) + "]" + Piece(1) + "\n";
    s += "[Filter]\nFilter_Num=" + std::to_string(filters) + "\n";
    for (uint32_t i = 1; i <= filters; ++i)
        s += "Filter_" + std::to_string(i) + "=" + trigger() + "\n";
    return s;
}

// Returns an empty string when the engines agreed on every line, otherwise what differed, with the
// line and the patterns. It stops at the first difference, since after that the two states would
// no longer be comparable.
std::string PrefilterDifferential::Run(const std::string& folder, int lines, Databases databases)
{
    fired_ = pendingLines_ = 0;
    const std::string path = (std::filesystem::path(folder) / "differential.ini").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the engines load it. Binary mode keeps the bytes as generated.
    std::ofstream(path, std::ios::binary) << Script();

    ManualEngineClock clockA, clockB;
    RecordingHost hostA, hostB;
    auto filtered = std::make_unique<AutomationEngine>(hostA, clockA);
    auto plain = std::make_unique<AutomationEngine>(hostB, clockB);
    plain->SetPrefilter(false);
    // Held, the compile thread leaves the databases pending until released.
    struct Hold {
        // Remembers whether there is still something to release, so Release may be called early
        // and again from the destructor. The compiler is shared, and an early exit must not leave
        // it held for later users.
        bool held;
        explicit Hold(bool on) : held(on) { DatabaseCompiler::Shared().HoldForTest(held); }
        void Release()
        {
            if (held)
                DatabaseCompiler::Shared().HoldForTest(held = false);
        }
        ~Hold() { Release(); }
    } hold(databases == Databases::PendingThenReady);
    std::string problem;
    const auto ready = [&] {
        if (!filtered->WaitPrefilterReady(kReadyBound))
            problem = "the databases did not compile";
    };
    // Each engine is driven inside its own host's Ui, and the calls are nested so that one loop
    // can feed both.
    hostA.Ui([&] {
        hostB.Ui([&] {
            if (!filtered->LoadScript(path, "", "") || !plain->LoadScript(path, "", "")) {
                problem = "the script did not load";
                return;
            }
            // Without a hold, the databases are ready before the first line.
            if (!hold.held)
                ready();
            filtered->TriggersEnabled = plain->TriggersEnabled = true;
            hostA.Variables["v"] = hostB.Variables["v"] = Word();
            for (int n = 0; n < lines && problem.empty(); ++n) {
                if (hold.held && n == lines / 2) {
                    // Held, a database stays pending for every line (or there is none).
                    if (pendingLines_ != 0 && pendingLines_ != n) {
                        problem = "a database compiled while the compile thread was held";
                        break;
                    }
                    hold.Release();
                    ready();
                    if (!problem.empty())
                        break;
                }
                // A wait of zero only asks for the state, and adds one when the databases are not
                // ready.
                pendingLines_ += !filtered->WaitPrefilterReady(std::chrono::milliseconds(0));
                const std::string line = Line();
                // Both calls are made before anything is compared, so each engine sees every line
                // and their states stay in step.
                const bool a = filtered->MatchLine(line), b = plain->MatchLine(line);
                fired_ += b;
                // A different answer or current set is also reported as "fired", so the message
                // can name the same section twice.
                if (a != b || filtered->CurrentSet != plain->CurrentSet ||
                    filtered->FiredRecord().Section != plain->FiredRecord().Section)
                    problem = "fired " + filtered->FiredRecord().Section + " instead of " + plain->FiredRecord().Section;
                else if (filtered->IsFiltered(line) != plain->IsFiltered(line))
                    problem = "filtered differently";
                else if (hostA.Variables != hostB.Variables)
                    problem = "captured " + Joined(hostA.Variables) + " instead of " + Joined(hostB.Variables);
                if (!problem.empty())
                    problem += " on the line " + line + "\n" + ReadableTriggers(*plain);
            }
        });
    });
    // The engines end outside both Ui calls, while the hosts and clocks they refer to still exist.
    filtered.reset();
    plain.reset();
    return problem;
}

}  // namespace pellor
