#include "pellor/automation/engine/TriggerPrefilter.h"

#include "pellor/automation/engine/RequiredLiteral.h"

#include <algorithm>

std::size_t TriggerPrefilter::AddGroup(const std::vector<Pattern>& patterns, bool anchored)
{
    Group& g = groups_.emplace_back();
    const uint32_t groupIndex = static_cast<uint32_t>(groups_.size() - 1);
    g.prefix.resize(patterns.size());
    for (uint32_t i = 0; i < patterns.size(); ++i) {
        const Pattern& p = patterns[i];
        g.compiled.push_back(p.compiled);
        if (p.dynamic) {
            g.always.push_back(i);
            continue;
        }
        if (!p.compiled)
            continue;
        const RequiredLiteral need = RequiredLiteral::Of(p.text);
        if (anchored && !need.prefix.empty()) {
            g.prefix[i] = need.prefix;
            g.byFirstByte[static_cast<unsigned char>(need.prefix[0])].push_back(i);
        } else if (!need.longest.empty()) {
            const uint32_t id = scan_.Add(need.longest);
            if (postings_.size() <= id)
                postings_.resize(id + 1);
            postings_[id].push_back({groupIndex, i});
        } else {
            g.always.push_back(i);
        }
    }
    return groupIndex;
}

void TriggerPrefilter::Build()
{
    scan_.Build();
    ++builds_;
}

void TriggerPrefilter::Clear()
{
    groups_.clear();
    scan_ = LiteralScan();
    postings_.clear();
}

void TriggerPrefilter::Scan(std::string_view line, std::vector<uint32_t>& found) const
{
    scan_.Scan(line, found);
}

void TriggerPrefilter::Candidates(std::size_t group, std::string_view line, const std::vector<uint32_t>& found,
                                  std::vector<uint32_t>& out) const
{
    const Group& g = groups_[group];
    out = g.always;
    if (!line.empty())
        for (uint32_t i : g.byFirstByte[static_cast<unsigned char>(line[0])])
            if (line.substr(0, g.prefix[i].size()) == g.prefix[i])
                out.push_back(i);
    for (uint32_t id : found)
        for (const Posting& p : postings_[id])
            if (p.group == group)
                out.push_back(p.index);
    std::sort(out.begin(), out.end());
}
