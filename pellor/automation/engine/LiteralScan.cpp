#include "pellor/automation/engine/LiteralScan.h"

#include <deque>

uint32_t LiteralScan::Add(std::string_view literal)
{
    for (uint32_t id = 0; id < literals_.size(); ++id)
        if (literals_[id] == literal)
            return id;
    literals_.emplace_back(literal);
    return static_cast<uint32_t>(literals_.size() - 1);
}

void LiteralScan::Build()
{
    // Bytes no literal holds share class 0.
    classes_ = 1;
    for (auto& c : classOf_)
        c = 0;
    for (const std::string& l : literals_)
        for (unsigned char b : l)
            if (classOf_[b] == 0 && classes_ < 256)
                classOf_[b] = static_cast<uint8_t>(classes_++);
    // A trie first: -1 marks a missing edge.
    std::vector<std::vector<int64_t>> trie(1, std::vector<int64_t>(classes_, -1));
    output_.assign(1, -1);
    for (uint32_t id = 0; id < literals_.size(); ++id) {
        std::size_t state = 0;
        for (unsigned char b : literals_[id]) {
            const uint8_t c = classOf_[b];
            if (trie[state][c] < 0) {
                trie[state][c] = static_cast<int64_t>(trie.size());
                trie.emplace_back(classes_, -1);
                output_.push_back(-1);
            }
            state = static_cast<std::size_t>(trie[state][c]);
        }
        output_[state] = static_cast<int32_t>(id);
    }
    const std::size_t states = trie.size();
    next_.assign(states * classes_, 0);
    outputLink_.assign(states, 0);
    std::vector<uint32_t> fail(states, 0);
    std::deque<uint32_t> queue;
    for (uint32_t c = 0; c < classes_; ++c) {
        if (trie[0][c] > 0) {
            next_[c] = static_cast<uint32_t>(trie[0][c]);
            queue.push_back(next_[c]);
        }
    }
    while (!queue.empty()) {
        const uint32_t s = queue.front();
        queue.pop_front();
        const uint32_t f = fail[s];
        outputLink_[s] = output_[f] >= 0 ? f : outputLink_[f];
        for (uint32_t c = 0; c < classes_; ++c) {
            const int64_t t = trie[s][c];
            if (t > 0) {
                fail[t] = next_[f * classes_ + c];
                next_[s * classes_ + c] = static_cast<uint32_t>(t);
                queue.push_back(static_cast<uint32_t>(t));
            } else {
                next_[s * classes_ + c] = next_[f * classes_ + c];
            }
        }
    }
    seen_.assign(literals_.size(), 0);
    epoch_ = 0;
}

void LiteralScan::Scan(std::string_view text, std::vector<uint32_t>& found) const
{
    if (literals_.empty())
        return;
    if (++epoch_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        epoch_ = 1;
    }
    uint32_t state = 0;
    const uint32_t* next = next_.data();
    for (unsigned char b : text) {
        state = next[state * classes_ + classOf_[b]];
        for (uint32_t s = state; s != 0; s = outputLink_[s]) {
            const int32_t id = output_[s];
            if (id >= 0 && seen_[id] != epoch_) {
                seen_[id] = epoch_;
                found.push_back(static_cast<uint32_t>(id));
            }
            if (id < 0 && outputLink_[s] == 0)
                break;
        }
    }
}
