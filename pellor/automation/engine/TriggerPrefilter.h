#pragma once
// Narrows the patterns a line must be tested against: for every group of
// patterns (the set headers, the shared triggers, each set's triggers, the
// captures, the filters) it hands out, in their order and one at a time,
// those that could match the line. A pattern is left out only when the
// bytes every match needs are missing from the line; PCRE still decides
// each candidate. Indexes decide: for anchored groups, a trie of the bytes
// a match begins with, for each pattern whose prefix few others share; a
// Vectorscan database in prefilter mode of the other patterns the reader
// follows (widened where PCRE and it might read a construct differently);
// and for those the database refuses, automata over the bytes they need.
#include "pellor/patterns/Regex.h"
#include "pellor/automation/engine/LiteralScan.h"
#include "pellor/automation/engine/PatternDatabase.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

class TriggerPrefilter {
    struct Group;

public:
    struct Pattern {
        std::string_view text; // as handed to Regex::Compile
        const Regex* compiled; // null: never matches, unless dynamic
        bool dynamic;          // expanded at every test: always a candidate
        // The caller's handle of compiled. A catch-all is held by the group:
        // compiled again in place, its address cannot come back as another
        // pattern's and be taken for it.
        RegexHandle handle = nullptr;
    };

    // anchored: matches count only at the first byte of the line.
    std::size_t AddGroup(const std::vector<Pattern>& patterns, bool anchored);
    void Build();
    void Clear();
    // The databases compile on a thread of their own; until one is ready
    // its group's database patterns are all candidates. True once every
    // group's compile has ended, false when the timeout came first.
    bool WaitReady(std::chrono::milliseconds timeout) const;

    // Times Build has run: a cursor is good for one build only.
    uint64_t Builds() const { return builds_; }
    std::size_t Groups() const { return groups_.size(); }
    std::size_t GroupSize(std::size_t group) const { return group < groups_.size() ? groups_[group].size : 0; }

    // The candidates of one group for one line, ascending, from `from` on.
    // The patterns every match of which the filter knows nothing about come
    // without looking at the line as long as they lead; the line is scanned
    // only when the next candidate could be one it decides.
    class Cursor {
    public:
        // filter null: every index below count.
        Cursor(const TriggerPrefilter* filter, std::size_t group, std::size_t count, std::string_view line,
               std::vector<uint32_t>& hits, uint32_t from = 0);
        bool Next(uint32_t& index);
        // The pattern at index, compiled as given, matches at the first byte
        // of every line: no test is needed.
        bool MatchesEveryLine(uint32_t index, const Regex* compiled) const
        {
            return group_ && compiled && index < group_->everyLine.size() && group_->everyLine[index] == compiled;
        }

        // How to test the pattern at index: the specific patterns of a large
        // group are each tested on few lines, so the interpreter's compact
        // form serves them better than translated code that is never warm.
        Regex::Run RunFor(uint32_t index) const
        {
            return group_ && index < group_->interpret.size() && group_->interpret[index] ? Regex::Run::Interpreted
                                                                                          : Regex::Run::AsCompiled;
        }

    private:
        void Scan();

        const Group* group_ = nullptr;
        std::size_t count_;
        std::string_view line_;
        std::vector<uint32_t>* hits_;
        uint32_t next_; // no candidate below this is left
        std::size_t always_ = 0, hit_ = 0;
        bool scanned_ = false;
    };

private:
    struct Group {
        std::size_t size = 0;
        std::vector<uint32_t> always;                  // ascending
        LiteralScan prefixes, literals;                 // what the line begins with / holds
        std::vector<std::vector<uint32_t>> byPrefix, byLiteral; // literal id -> patterns, ascending (while adding)
        // The same after the build in one array each: literal id i owns
        // ids[start[i] .. start[i + 1]).
        struct Postings {
            std::vector<uint32_t> start, ids;
        } prefixPostings, literalPostings;
        PatternDatabase database;
        std::vector<uint32_t> inDatabase; // ascending: all candidates when a scan fails
        bool scanned = false;             // any index above looks at the line
        std::vector<const Regex*> everyLine; // by index: the pattern if it matches every line; empty: none does
        std::vector<RegexHandle> held;       // the catch-alls of everyLine
        std::vector<uint8_t> interpret;      // by index: tested interpreted; empty: none is
    };
    // The pattern goes to the literal indexes, else to the always-tested list.
    static void AddByLiteral(Group& g, std::string_view text, uint32_t index, bool anchored);
    static Group::Postings Flatten(std::vector<std::vector<uint32_t>>& lists, std::size_t literals);
    static void ChooseInterpreted(Group& g);
    // What each literal's scan reports: its one pattern, marked, or its id.
    static std::vector<uint32_t> Reported(const Group::Postings& postings);

    std::vector<Group> groups_;
    uint64_t builds_ = 0;
};

}  // namespace pellor
