/*
 * Collects literals in a trie, then packs it into one array of words that both scans walk. Add
 * grows the trie; Build renumbers its states, lays out the nodes, links each state to its longest
 * suffix that is also in the trie, and frees the trie. Scan follows those links when a byte does
 * not fit, while ScanPrefixes gives up at the first such byte. State 0 is the root and also means
 * "no state", which works because no edge leads back to the root.
 */
#include "pellor/automation/engine/LiteralScan.h"

#include <algorithm>
#include <deque>

namespace pellor {

uint32_t LiteralScan::Add(std::string_view literal)
{
    if (building_.empty()) {
        building_.emplace_back();
        buildingOutput_.push_back(-1);
    }
    uint32_t state = 0;
    for (unsigned char b : literal) {
        auto& edges = building_[state];
        auto at = std::find_if(edges.begin(), edges.end(), [b](const Edge& e) { return e.byte == b; });
        if (at != edges.end()) {
            state = at->to;
            continue;
        }
        const uint32_t next = static_cast<uint32_t>(building_.size());
        building_[state].push_back({b, next});
        building_.emplace_back();
        buildingOutput_.push_back(-1);
        state = next;
    }
    // A literal added twice ends in the same state and gets its first id back. Ids count up from
    // 0, and -1 marks a state where no literal ends.
    if (buildingOutput_[state] < 0)
        buildingOutput_[state] = static_cast<int32_t>(count_++);
    return static_cast<uint32_t>(buildingOutput_[state]);
}

uint32_t LiteralScan::Child(uint32_t state, unsigned char b) const
{
    if (state == 0)
        return root_[b];
    const uint32_t* node = nodes_.data() + state;
    const uint32_t edges = node[kEdges];
    const auto* bytes = reinterpret_cast<const unsigned char*>(node + kHeader);
    // The edge bytes are padded to whole words: five edges take two words, so their targets start
    // six words into the node.
    const uint32_t* to = node + kHeader + (edges + 3) / 4;
    if (edges <= 16) {
        // The bytes ascend, so the first one not below b settles the search.
        for (uint32_t k = 0; k < edges; ++k)
            if (bytes[k] >= b)
                return bytes[k] == b ? to[k] : 0;
        return 0;
    }
    const unsigned char* at = std::lower_bound(bytes, bytes + edges, b);
    return at != bytes + edges && *at == b ? to[at - bytes] : 0;
}

uint32_t LiteralScan::Step(uint32_t state, unsigned char b) const
{
    // Each failure link leads to a shorter suffix, so the loop ends at the root at the latest,
    // where a byte without an edge gives 0.
    for (;;) {
        const uint32_t next = Child(state, b);
        if (next != 0 || state == 0)
            return next;
        state = nodes_[state + kFail];
    }
}

void LiteralScan::Renumber()
{
    // Depth first: below the shared first bytes, the states a line walks
    // through lie side by side, not where each was first added.
    const std::size_t n = building_.size();
    if (n == 0)
        return;
    std::vector<uint32_t> renumbered(n);
    std::vector<uint32_t> order;
    order.reserve(n);
    // The root is popped first and so keeps number 0, which becomes offset 0 in Build. Edges are
    // pushed in reverse so that the smallest byte is visited next.
    std::vector<uint32_t> stack{0};
    while (!stack.empty()) {
        const uint32_t s = stack.back();
        stack.pop_back();
        renumbered[s] = static_cast<uint32_t>(order.size());
        order.push_back(s);
        auto& edges = building_[s];
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.byte < b.byte; });
        for (auto e = edges.rbegin(); e != edges.rend(); ++e)
            stack.push_back(e->to);
    }
    std::vector<std::vector<Edge>> building(n);
    std::vector<int32_t> output(n);
    for (uint32_t s = 0; s < n; ++s) {
        auto& edges = building[renumbered[s]];
        edges = std::move(building_[s]);
        for (Edge& e : edges)
            e.to = renumbered[e.to];
        output[renumbered[s]] = buildingOutput_[s];
    }
    building_ = std::move(building);
    buildingOutput_ = std::move(output);
}

// Call it once, after the last Add: it consumes the trie, and the scans read only what it leaves
// in nodes_ and root_.
void LiteralScan::Build()
{
    Renumber();
    const std::size_t n = building_.size();
    std::vector<uint32_t> offset(n);
    std::size_t words = 0;
    for (std::size_t s = 0; s < n; ++s) {
        offset[s] = static_cast<uint32_t>(words);
        const std::size_t edges = building_[s].size();
        words += kHeader + (edges + 3) / 4 + edges;
    }
    nodes_.assign(words, 0);
    root_.fill(0);
    for (std::size_t s = 0; s < n; ++s) {
        const auto& edges = building_[s]; // sorted by Renumber
        uint32_t* node = nodes_.data() + offset[s];
        node[kEdges] = static_cast<uint32_t>(edges.size());
        // The -1 of a state without a literal survives the cast and comes back negative from
        // Output.
        node[kOutput] = static_cast<uint32_t>(buildingOutput_[s]);
        auto* bytes = reinterpret_cast<unsigned char*>(node + kHeader);
        uint32_t* to = node + kHeader + (edges.size() + 3) / 4;
        for (std::size_t k = 0; k < edges.size(); ++k) {
            bytes[k] = edges[k].byte;
            to[k] = offset[edges[k].to];
        }
    }
    if (n > 0)
        for (const Edge& e : building_[0])
            root_[e.byte] = offset[e.to];
    // Failure links breadth first: a state's suffixes are nearer the root.
    std::deque<uint32_t> queue;
    // States one byte deep keep the failure link 0 that assign gave them, and the queue starts
    // from them.
    for (uint32_t b = 0; b < 256; ++b)
        if (root_[b])
            queue.push_back(root_[b]);
    while (!queue.empty()) {
        const uint32_t s = queue.front();
        queue.pop_front();
        const uint32_t edges = nodes_[s + kEdges];
        const auto* bytes = reinterpret_cast<const unsigned char*>(nodes_.data() + s + kHeader);
        const uint32_t firstTo = s + kHeader + (edges + 3) / 4;
        for (uint32_t k = 0; k < edges; ++k) {
            const uint32_t child = nodes_[firstTo + k];
            // With "she" and "he" added, the state for "sh" fails to "h"; stepping that by 'e'
            // gives "he", which becomes the failure link of "she".
            const uint32_t f = Step(nodes_[s + kFail], bytes[k]);
            nodes_[child + kFail] = f == child ? 0 : f;
            const uint32_t link = nodes_[child + kFail];
            // Points to the nearest suffix that is itself a literal, passing over those that are
            // not. The link is nearer the root, so its own output link is already final.
            nodes_[child + kOutputLink] = Output(link) >= 0 ? link : OutputLink(link);
            queue.push_back(child);
        }
    }
    building_.clear();
    building_.shrink_to_fit();
    buildingOutput_.clear();
    buildingOutput_.shrink_to_fit();
}

// Nodes differ in length, so the walk computes each one's size to reach the next. It overwrites
// the ids in place, so a second call would look up the replaced values, not the original ids.
void LiteralScan::ReportAs(const std::vector<uint32_t>& value)
{
    for (std::size_t state = 0; state < nodes_.size();) {
        const uint32_t edges = nodes_[state + kEdges];
        const int32_t output = Output(static_cast<uint32_t>(state));
        if (output >= 0 && static_cast<std::size_t>(output) < value.size())
            nodes_[state + kOutput] = value[static_cast<std::size_t>(output)];
        state += kHeader + (edges + 3) / 4 + edges;
    }
}

void LiteralScan::Scan(std::string_view text, std::vector<uint32_t>& found) const
{
    // With no literal added nodes_ is empty, and reading an output would run past its end.
    if (count_ == 0)
        return;
    uint32_t state = 0;
    for (unsigned char b : text) {
        state = Step(state, b);
        // Reports the literals ending at this byte, longest first: after "she" it gives "she",
        // then "he" through the output link.
        for (uint32_t s = Output(state) >= 0 ? state : OutputLink(state); s != 0; s = OutputLink(s))
            found.push_back(static_cast<uint32_t>(Output(s)));
    }
}

void LiteralScan::ScanPrefixes(std::string_view text, std::vector<uint32_t>& found) const
{
    if (count_ == 0)
        return;
    uint32_t state = 0;
    for (unsigned char b : text) {
        // Child rather than Step, since a failure link would drop the start of the text. "he" and
        // "hers" are both found in "hers", but "he" is not found in "she".
        state = Child(state, b);
        if (state == 0)
            return;
        if (Output(state) >= 0)
            found.push_back(static_cast<uint32_t>(Output(state)));
    }
}

}  // namespace pellor
