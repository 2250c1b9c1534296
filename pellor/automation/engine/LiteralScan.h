#pragma once
// Finds, in one pass over a line, which of many literal texts it contains
// (an Aho-Corasick automaton over byte classes).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LiteralScan {
public:
    // The id of the literal (the same text gives the same id).
    uint32_t Add(std::string_view literal);
    void Build();
    bool Empty() const { return literals_.empty(); }
    std::size_t Size() const { return literals_.size(); }

    // Appends the id of every literal the text contains, each once.
    void Scan(std::string_view text, std::vector<uint32_t>& found) const;

private:
    std::vector<std::string> literals_;
    uint8_t classOf_[256] = {};
    uint32_t classes_ = 1;
    std::vector<uint32_t> next_;       // state * classes_ + class
    std::vector<int32_t> output_;      // literal ending at this state, or -1
    std::vector<uint32_t> outputLink_; // next state on the suffix chain with an output, 0 = none
    mutable std::vector<uint32_t> seen_;
    mutable uint32_t epoch_ = 0;
};
