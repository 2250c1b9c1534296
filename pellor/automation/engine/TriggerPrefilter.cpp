#include "pellor/automation/engine/TriggerPrefilter.h"

#include "pellor/automation/engine/PatternSyntax.h"
#include "pellor/automation/engine/RequiredLiteral.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

namespace pellor {

namespace {

// Patterns that may share one prefix in the prefix index, and the
// prefixes (through alternatives) one pattern may have there.
constexpr uint32_t kMaxSharing = 8;
constexpr std::size_t kMaxPrefixes = 8;
// From this many patterns reached only through a literal of their own, the
// translated code of all of them no longer stays in the caches.
constexpr std::size_t kInterpretFrom = 2048;

// A literal that only one pattern needs is reported as that pattern, with
// this bit, so that a line reaches its candidate without the postings.
constexpr uint32_t kOnePattern = 1u << 30;

// ".*", "^.*", ".*.*" (what a wildcard "*" becomes): at the first byte
// they match any line, an empty match included, with no step that PCRE
// could run out of room on.
bool MatchesEveryLine(std::string_view text)
{
    if (!text.empty() && text.front() == '^')
        text.remove_prefix(1);
    if (text.empty() || text.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2)
        if (text.substr(i, 2) != ".*")
            return false;
    return true;
}

void Post(std::vector<std::vector<uint32_t>>& postings, uint32_t id, uint32_t index)
{
    if (postings.size() <= id)
        postings.resize(id + 1);
    postings[id].push_back(index);
}

} // namespace

void TriggerPrefilter::AddByLiteral(Group& g, std::string_view text, uint32_t index, bool anchored)
{
    const RequiredLiteral need = RequiredLiteral::Of(text);
    if (anchored && !need.prefix.empty())
        Post(g.byPrefix, g.prefixes.Add(need.prefix), index);
    else if (!need.longest.empty())
        Post(g.byLiteral, g.literals.Add(need.longest), index);
    else
        g.always.push_back(index);
}

std::size_t TriggerPrefilter::AddGroup(const std::vector<Pattern>& patterns, bool anchored)
{
    Group& g = groups_.emplace_back();
    g.size = patterns.size();
    // A prefix of few patterns tells them apart best: one walk from the
    // line's first byte, whatever their number. A prefix many patterns
    // share says little, and the database sees the rest of them.
    std::vector<std::vector<std::string>> prefixes(patterns.size());
    std::unordered_map<std::string_view, uint32_t> sharing;
    std::vector<std::optional<PatternSyntax>> syntax(patterns.size());
    for (uint32_t i = 0; i < patterns.size(); ++i) {
        const Pattern& p = patterns[i];
        if (p.dynamic || !p.compiled)
            continue;
        // Only what the reader follows exactly reaches the indexes.
        syntax[i] = PatternSyntax::Parse(Regex::EscapeGbkTrailBytes(p.text));
        if (anchored && syntax[i])
            prefixes[i] = syntax[i]->Prefixes(kMaxPrefixes);
        for (const std::string& prefix : prefixes[i])
            ++sharing[prefix];
    }
    auto fewShare = [&](uint32_t i) {
        return !prefixes[i].empty() && std::all_of(prefixes[i].begin(), prefixes[i].end(), [&](const std::string& x) {
            return sharing[x] <= kMaxSharing;
        });
    };
    std::vector<std::string> expressions;
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < patterns.size(); ++i) {
        const Pattern& p = patterns[i];
        if (p.dynamic) {
            g.always.push_back(i);
        } else if (anchored && p.compiled && MatchesEveryLine(p.text)) {
            g.always.push_back(i);
            g.everyLine.resize(patterns.size());
            g.everyLine[i] = p.compiled;
            g.held.push_back(p.handle);
        } else if (!p.compiled) {
            continue;
        } else if (!syntax[i]) {
            g.always.push_back(i);
        } else if (fewShare(i)) {
            for (const std::string& prefix : prefixes[i])
                Post(g.byPrefix, g.prefixes.Add(prefix), i);
        } else {
            // In the database's own plain syntax: nothing is left to the two
            // engines' readings.
            expressions.push_back(syntax[i]->Widened(anchored));
            ids.push_back(i);
        }
    }
    std::vector<uint32_t> refused;
    g.database.Build(expressions, ids, anchored, refused);
    std::sort(refused.begin(), refused.end());
    std::set_difference(ids.begin(), ids.end(), refused.begin(), refused.end(), std::back_inserter(g.inDatabase));
    for (uint32_t i : refused)
        AddByLiteral(g, patterns[i].text, i, anchored);
    std::sort(g.always.begin(), g.always.end());
    return groups_.size() - 1;
}

TriggerPrefilter::Group::Postings TriggerPrefilter::Flatten(std::vector<std::vector<uint32_t>>& lists,
                                                            std::size_t literals)
{
    // One array: a line's literals lead to neighbouring memory, not to a
    // list of their own each.
    Group::Postings out;
    out.start.reserve(literals + 1);
    for (std::size_t i = 0; i < literals; ++i) {
        out.start.push_back(static_cast<uint32_t>(out.ids.size()));
        if (i < lists.size())
            out.ids.insert(out.ids.end(), lists[i].begin(), lists[i].end());
    }
    out.start.push_back(static_cast<uint32_t>(out.ids.size()));
    lists.clear();
    lists.shrink_to_fit();
    return out;
}

std::vector<uint32_t> TriggerPrefilter::Reported(const Group::Postings& postings)
{
    std::vector<uint32_t> value;
    for (uint32_t id = 0; id + 1 < postings.start.size(); ++id) {
        const uint32_t from = postings.start[id];
        value.push_back(postings.start[id + 1] - from == 1 && postings.ids[from] < kOnePattern
                            ? kOnePattern | postings.ids[from]
                            : id);
    }
    return value;
}

void TriggerPrefilter::ChooseInterpreted(Group& g)
{
    g.interpret.assign(g.size, 0);
    std::size_t marked = 0;
    for (const Group::Postings* postings : {&g.prefixPostings, &g.literalPostings})
        for (std::size_t id = 0; id + 1 < postings->start.size(); ++id) {
            const uint32_t from = postings->start[id], to = postings->start[id + 1];
            if (to - from > kMaxSharing)
                continue;
            for (uint32_t k = from; k < to; ++k)
                if (postings->ids[k] < g.size && !std::exchange(g.interpret[postings->ids[k]], 1))
                    ++marked;
        }
    if (marked < kInterpretFrom)
        g.interpret.clear();
    g.interpret.shrink_to_fit();
}

void TriggerPrefilter::Build()
{
    for (Group& g : groups_) {
        g.prefixes.Build();
        g.literals.Build();
        g.prefixPostings = Flatten(g.byPrefix, g.prefixes.Size());
        g.literalPostings = Flatten(g.byLiteral, g.literals.Size());
        g.prefixes.ReportAs(Reported(g.prefixPostings));
        g.literals.ReportAs(Reported(g.literalPostings));
        ChooseInterpreted(g);
        g.scanned = !g.prefixes.Empty() || !g.literals.Empty() || !g.inDatabase.empty();
    }
    ++builds_;
}

bool TriggerPrefilter::WaitReady(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (const Group& g : groups_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!g.database.WaitReady(std::max(left, std::chrono::milliseconds(0))))
            return false;
    }
    return true;
}

void TriggerPrefilter::Clear()
{
    groups_.clear();
    ++builds_;
}

TriggerPrefilter::Cursor::Cursor(const TriggerPrefilter* filter, std::size_t group, std::size_t count,
                                 std::string_view line, std::vector<uint32_t>& hits, uint32_t from)
    : count_(count), line_(line), hits_(&hits), next_(from)
{
    if (filter && group < filter->groups_.size() && filter->groups_[group].size == count) {
        group_ = &filter->groups_[group];
        always_ = static_cast<std::size_t>(
            std::lower_bound(group_->always.begin(), group_->always.end(), from) - group_->always.begin());
    }
}

void TriggerPrefilter::Cursor::Scan()
{
    scanned_ = true;
    std::vector<uint32_t>& ids = *hits_;
    ids.clear();
    auto expand = [&](const LiteralScan& scan, const Group::Postings& postings, bool prefix) {
        const std::size_t start = ids.size();
        if (prefix)
            scan.ScanPrefixes(line_, ids);
        else
            scan.Scan(line_, ids);
        if (ids.size() == start)
            return;
        // A literal of one pattern came as the pattern; the other ids go to
        // the patterns that need them, each literal once (in room kept by
        // the thread: no allocation per line).
        thread_local std::vector<uint32_t> found;
        found.clear();
        std::size_t kept = start;
        for (std::size_t k = start; k < ids.size(); ++k) {
            if (ids[k] & kOnePattern)
                ids[kept++] = ids[k] & ~kOnePattern;
            else
                found.push_back(ids[k]);
        }
        ids.resize(kept);
        if (found.empty())
            return;
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (uint32_t id : found)
            ids.insert(ids.end(), postings.ids.begin() + postings.start[id], postings.ids.begin() + postings.start[id + 1]);
    };
    expand(group_->prefixes, group_->prefixPostings, true);
    expand(group_->literals, group_->literalPostings, false);
    const std::size_t before = ids.size();
    if (!group_->database.Scan(line_, ids)) {
        ids.resize(before);
        ids.insert(ids.end(), group_->inDatabase.begin(), group_->inDatabase.end());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end()); // a pattern under two prefixes
    hit_ = static_cast<std::size_t>(std::lower_bound(ids.begin(), ids.end(), next_) - ids.begin());
}

bool TriggerPrefilter::Cursor::Next(uint32_t& index)
{
    if (!group_) {
        if (next_ >= count_)
            return false;
        index = next_++;
        return true;
    }
    const std::vector<uint32_t>& always = group_->always;
    if (!scanned_) {
        if (always_ < always.size() && always[always_] == next_) {
            index = next_++;
            ++always_;
            return true;
        }
        // A group of none but always-tested patterns has nothing to scan for.
        if (group_->scanned)
            Scan();
        else
            scanned_ = true;
    }
    const uint32_t a = always_ < always.size() ? always[always_] : UINT32_MAX;
    const uint32_t h = group_->scanned && hit_ < hits_->size() ? (*hits_)[hit_] : UINT32_MAX;
    if (a == UINT32_MAX && h == UINT32_MAX)
        return false;
    if (a < h) {
        index = a;
        ++always_;
    } else {
        index = h;
        ++hit_;
    }
    next_ = index + 1;
    return true;
}

}  // namespace pellor
