#pragma once
// Narrows the patterns a line must be tested against: for every group of
// patterns (the set headers, the shared triggers, each set's triggers, the
// captures) it hands back, in their order, those that could match the line.
// A pattern is left out only when the literal text every match needs is
// missing from the line; PCRE still decides each candidate.
#include "pellor/automation/Regex.h"
#include "pellor/automation/engine/LiteralScan.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TriggerPrefilter {
public:
    struct Pattern {
        std::string_view text; // as compiled
        const Regex* compiled; // null: never matches, unless dynamic
        bool dynamic;          // expanded at every test: always a candidate
    };

    // anchored: matches count only at the first byte of the line.
    std::size_t AddGroup(const std::vector<Pattern>& patterns, bool anchored);
    void Build();
    void Clear();

    // Once per line: the literals it holds, for Candidates.
    void Scan(std::string_view line, std::vector<uint32_t>& found) const;
    // Indexes into the group, ascending.
    void Candidates(std::size_t group, std::string_view line, const std::vector<uint32_t>& found,
                    std::vector<uint32_t>& out) const;
    // Times Build has run; ids of found literals belong to one build.
    uint64_t Builds() const { return builds_; }

    std::size_t Groups() const { return groups_.size(); }
    // The patterns a group was built from, to tell a group changed behind
    // the filter's back (which is then tested whole).
    const std::vector<const Regex*>& CompiledOf(std::size_t group) const { return groups_[group].compiled; }

private:
    struct Group {
        std::vector<const Regex*> compiled;
        std::vector<uint32_t> always;
        std::array<std::vector<uint32_t>, 256> byFirstByte; // anchored prefixes
        std::vector<std::string> prefix;                     // per pattern
    };
    struct Posting {
        uint32_t group;
        uint32_t index;
    };

    std::vector<Group> groups_;
    LiteralScan scan_;
    std::vector<std::vector<Posting>> postings_; // by literal id
    uint64_t builds_ = 0;
};
