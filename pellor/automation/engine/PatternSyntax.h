#pragma once
// A regular expression read byte by byte exactly as PCRE reads the text it
// compiles (no options, no UTF-8), for the constructs scripts use; anything
// else is refused, so that what is read is never out of step with what PCRE
// matches. The prefilters derive from it what every match needs.
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

class PatternSyntax {
public:
    struct Sequence;
    struct Item {
        enum Kind { Byte, Set, Assertion, Group } kind = Byte;
        unsigned char byte = 0;           // Byte: matched as is
        std::bitset<256> set;             // Set: any of these bytes (a caseless letter is a Set)
        std::vector<Sequence> branches;   // Group: the alternatives
        int min = 1, max = 1;             // repeat; max -1: unbounded
    };
    struct Sequence {
        std::vector<Item> items;
    };

    // The text as handed to PCRE; nothing when it uses what is not read here.
    static std::optional<PatternSyntax> Parse(std::string_view compiledText);

    const std::vector<Sequence>& Branches() const { return top_; }

    // Byte strings one of which every match begins with, read through
    // alternatives (at most `most` of them); empty when there are more or
    // when a match may begin otherwise.
    std::vector<std::string> Prefixes(std::size_t most) const;

    // An equivalent or wider expression in a plain syntax of byte escapes,
    // classes, groups and repeats, with no assertion; for a search anywhere
    // (atStart false) also trimmed at the front, else at the end only.
    std::string Widened(bool atStart) const;

private:
    std::vector<Sequence> top_;
};

}  // namespace pellor
