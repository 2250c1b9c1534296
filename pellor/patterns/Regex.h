#pragma once
#include <memory>
#include <string>
#include <string_view>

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

    // The leftmost match starts at the first byte.
    bool MatchesAtStart(std::string_view text) const;
    // The leftmost match anywhere in the text.
    bool Search(std::string_view text, Match& match) const;
    // The text of a named group of a match; false when the name is unknown
    // or the group took no part.
    bool NamedGroup(std::string_view text, const Match& match, const char* name, std::string& out) const;
    // Whether matches run as translated machine code.
    bool UsesJit() const;

private:
    Regex() = default;
    int Exec(std::string_view text, Match& match) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pellor
