#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace pellor {

class Regex;
// Copies of a record share its compiled pattern; the last one frees it.
using RegexHandle = std::shared_ptr<const Regex>;

// A compiled PCRE2 pattern over GBK bytes (no options: case counts, no UTF-8).
// A double-byte GBK character always matches itself: a trail byte that is a
// regular-expression character ('[', '\', ']', '^', '{', '|', '}') is
// escaped before compiling.
class Regex {
public:
    enum class Anchor { Anywhere, AtStart };
    // Kept patterns are translated to machine code (JIT) where the library
    // can; Once patterns, and any pattern where it cannot, are interpreted.
    enum class Use { Kept, Once };

    struct Match {
        static constexpr int kPairs = 10;
        // Start and end byte offset of each pair; -1 for a group that took no part.
        int ovector[kPairs * 3] = {};
        int count = 0; // highest pair set + 1 (0 = more than kPairs); negative: no match
    };

    // Null when the pattern does not compile.
    static RegexHandle Compile(std::string_view pattern, Anchor anchor, Use use = Use::Kept);
    static std::string EscapeGbkTrailBytes(std::string_view pattern);
    // Whether this build of the library can translate patterns at all.
    static bool JitAvailable();

    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // How a test runs: translated where compiled so, or interpreted. Both
    // give the same matches; of many patterns each rarely tested, the
    // interpreter's small compiled form is cheaper to reach than the
    // translated code, which is then cold.
    enum class Run { AsCompiled, Interpreted };
    // The leftmost match starts at the first byte.
    bool MatchesAtStart(std::string_view text, Run run = Run::AsCompiled) const;
    // The leftmost match anywhere in the text.
    bool Search(std::string_view text, Match& match) const;
    // The text of a named group of a match; false when the name is unknown
    // or the group took no part.
    bool NamedGroup(std::string_view text, const Match& match, const char* name, std::string& out) const;
    // Whether matches run as translated machine code.
    bool UsesJit() const;

private:
    Regex() = default;
    int Exec(std::string_view text, Match& match, Run run = Run::AsCompiled) const;
    // The match's pairs stay in the thread's match block.
    int Execute(std::string_view text, Run run, const std::size_t*& pairs, uint32_t& count) const;

    // Held here, not behind another pointer: a test of a cold pattern
    // reaches its code one miss sooner.
    pcre2_real_code_8* code_ = nullptr;
    bool jit_ = false;
};

}  // namespace pellor
