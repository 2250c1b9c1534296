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
    if (buildingOutput_[state] < 0)
        buildingOutput_[state] = static_cast<int32_t>(count_++);
    return static_cast<uint32_t>(buildingOutput_[state]);
}

uint32_t LiteralScan::Child(uint32_t state, unsigned char b) const
{
    if (state == 0)
        return root_[b];
    const State& s = states_[state];
    const Edge* first = edges_.data() + s.firstEdge;
    const Edge* last = first + s.edges;
    const Edge* at = std::lower_bound(first, last, b, [](const Edge& e, unsigned char v) { return e.byte < v; });
    return at != last && at->byte == b ? at->to : 0;
}

uint32_t LiteralScan::Step(uint32_t state, unsigned char b) const
{
    for (;;) {
        const uint32_t next = Child(state, b);
        if (next != 0 || state == 0)
            return next;
        state = states_[state].fail;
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

void LiteralScan::Build()
{
    Renumber();
    states_.assign(building_.size(), State());
    edges_.clear();
    root_.fill(0);
    for (uint32_t s = 0; s < building_.size(); ++s) {
        auto& edges = building_[s];
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.byte < b.byte; });
        states_[s].firstEdge = static_cast<uint32_t>(edges_.size());
        states_[s].edges = static_cast<uint32_t>(edges.size());
        states_[s].output = buildingOutput_[s];
        edges_.insert(edges_.end(), edges.begin(), edges.end());
    }
    if (!building_.empty())
        for (const Edge& e : building_[0])
            root_[e.byte] = e.to;
    // Failure links breadth first: a state's suffixes are nearer the root.
    std::deque<uint32_t> queue;
    for (uint32_t b = 0; b < 256; ++b)
        if (root_[b])
            queue.push_back(root_[b]);
    while (!queue.empty()) {
        const uint32_t s = queue.front();
        queue.pop_front();
        const State& st = states_[s];
        for (uint32_t k = 0; k < st.edges; ++k) {
            const Edge& e = edges_[st.firstEdge + k];
            const uint32_t f = s == 0 ? 0 : Step(states_[s].fail, e.byte);
            states_[e.to].fail = f == e.to ? 0 : f;
            const uint32_t link = states_[e.to].fail;
            states_[e.to].outputLink = states_[link].output >= 0 ? link : states_[link].outputLink;
            queue.push_back(e.to);
        }
    }
    building_.clear();
    building_.shrink_to_fit();
    buildingOutput_.clear();
    buildingOutput_.shrink_to_fit();
}

void LiteralScan::Scan(std::string_view text, std::vector<uint32_t>& found) const
{
    if (count_ == 0)
        return;
    uint32_t state = 0;
    for (unsigned char b : text) {
        state = Step(state, b);
        for (uint32_t s = states_[state].output >= 0 ? state : states_[state].outputLink; s != 0;
             s = states_[s].outputLink)
            found.push_back(static_cast<uint32_t>(states_[s].output));
    }
}

void LiteralScan::ScanPrefixes(std::string_view text, std::vector<uint32_t>& found) const
{
    if (count_ == 0)
        return;
    uint32_t state = 0;
    for (unsigned char b : text) {
        state = Child(state, b);
        if (state == 0)
            return;
        if (states_[state].output >= 0)
            found.push_back(static_cast<uint32_t>(states_[state].output));
    }
}

}  // namespace pellor
