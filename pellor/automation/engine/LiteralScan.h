#pragma once
// Finds, in one pass over a line, which of many byte strings it contains
// (an Aho-Corasick automaton; sparse edges, so that memory follows the
// bytes of the strings and not the size of the alphabet), or which of them
// the line begins with.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

class LiteralScan {
public:
    // The id of the literal (the same text gives the same id).
    uint32_t Add(std::string_view literal);
    void Build();
    bool Empty() const { return count_ == 0; }
    std::size_t Size() const { return count_; }

    // Appends the id of every literal the text contains (an id may come
    // more than once).
    void Scan(std::string_view text, std::vector<uint32_t>& found) const;
    // Appends the id of every literal the text begins with.
    void ScanPrefixes(std::string_view text, std::vector<uint32_t>& found) const;
    // After the build: the scans report value[id] in place of each id (each
    // value below 2^31), so that a caller needs no table of its own after.
    void ReportAs(const std::vector<uint32_t>& value);

private:
    struct Edge {
        unsigned char byte;
        uint32_t to;
    };
    // A state is the offset of its node in nodes_: four words (edges,
    // output, failure link, output link), its edges' bytes four to a word,
    // ascending, then their targets. Numbered depth first, a walk down from
    // a state reads neighbouring words, not one array for states and
    // another for edges.
    enum : uint32_t { kEdges, kOutput, kFail, kOutputLink, kHeader };
    uint32_t Child(uint32_t state, unsigned char b) const; // 0: none
    uint32_t Step(uint32_t state, unsigned char b) const;
    int32_t Output(uint32_t state) const { return static_cast<int32_t>(nodes_[state + kOutput]); }
    uint32_t OutputLink(uint32_t state) const { return nodes_[state + kOutputLink]; }
    void Renumber();

    // While adding: the trie with its edges per state.
    std::vector<std::vector<Edge>> building_;
    std::vector<int32_t> buildingOutput_;
    std::size_t count_ = 0;

    std::vector<uint32_t> nodes_;
    std::array<uint32_t, 256> root_{}; // dense first step
};

}  // namespace pellor
