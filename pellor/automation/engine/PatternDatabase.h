#pragma once
// Many expressions in one Vectorscan database compiled in prefilter mode:
// one pass over a line names every expression that may match it (never
// fewer than match, possibly more). Each thread that scans has scratch
// space of its own. The compile, seconds for thousands of expressions,
// runs on the DatabaseCompiler's thread; until it ends a scan fails, and a
// failed scan means any expression may match.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

class PatternDatabase {
public:
    PatternDatabase() = default;
    ~PatternDatabase();
    PatternDatabase(const PatternDatabase&) = delete;
    PatternDatabase& operator=(const PatternDatabase&) = delete;
    PatternDatabase(PatternDatabase&& other) noexcept;
    PatternDatabase& operator=(PatternDatabase&& other) noexcept;

    // Starts compiling the expressions under their ids. Those refused one
    // by one come back in refused at once and are never reported; those
    // only the whole compile refuses are reported by every scan. atStart:
    // the expressions count only where they match from the text's first
    // byte. A compile of an earlier build not yet started is dropped.
    void Build(const std::vector<std::string>& expressions, const std::vector<uint32_t>& ids, bool atStart,
               std::vector<uint32_t>& refused);
    bool Empty() const { return compile_ == nullptr; }
    // True once the compile has ended (a database that failed to compile
    // is never used), false when the timeout came first.
    bool WaitReady(std::chrono::milliseconds timeout) const;
    // Appends the id of every expression that may match the text, each
    // once; false when the scan could not run (then any may match).
    bool Scan(std::string_view text, std::vector<uint32_t>& ids) const;

    // Tests only: the whole compile refuses, as Vectorscan would name it,
    // each expression this returns true for (as handed to the compiler);
    // null: none.
    static void RefuseInCompileForTest(std::function<bool(std::string_view expression)> refuse);

private:
    struct Compile;

    std::shared_ptr<Compile> compile_; // shared with the compile thread while it works on it
    bool atStart_ = false;
};

}  // namespace pellor
