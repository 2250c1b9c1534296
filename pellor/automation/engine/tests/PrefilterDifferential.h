#pragma once
// Random scripts of regular-expression and wildcard triggers, trigger-set
// headers, Seek captures and filters over GBK text (backslashes before
// double-byte characters, classes, groups, comments, caseless parts,
// alternation), and random lines: an engine with the prefilter must fire,
// switch sets, capture and filter exactly as one that tests every pattern
// in order. Shared by the unit test and the fuzz harness.
#include <cstdint>
#include <functional>
#include <string>

namespace pellor {

class PrefilterDifferential {
public:
    // Choose(n): a number below n (n > 0); the test draws from a seeded
    // generator, the fuzz harness from its input.
    using Choose = std::function<uint32_t(uint32_t n)>;

    explicit PrefilterDifferential(Choose choose) : choose_(std::move(choose)) {}

    // When the prefiltered engine's databases compile: before the first
    // line, or only once half the lines have met them still compiling.
    enum class Databases { Ready, PendingThenReady };

    // One script and `lines` lines through both engines; empty when they
    // agree, else what differed.
    std::string Run(const std::string& folder, int lines, Databases databases = Databases::Ready);

    // Pieces, for reading a failure.
    std::string Pattern(int depth);
    std::string Line();
    std::string Word();

    // Lines the last run fired on (to tell a run exercised firing).
    int Fired() const { return fired_; }
    // Lines the last run matched while a database was still compiling.
    int PendingLines() const { return pendingLines_; }

private:
    std::string Piece(int depth);
    std::string Script();

    Choose choose_;
    int fired_ = 0;
    int pendingLines_ = 0;
};

}  // namespace pellor
