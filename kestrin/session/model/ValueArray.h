#pragma once
// An ordered list of byte strings, one of the four kinds of value a
// ValueTree holds.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class ValueArray {
public:
    ValueArray() = default;

    // Appends the string unless an equal one is already held.
    void AddUnique(std::string_view value);
    // Appends without looking for an equal string (the text reader keeps
    // every element it reads).
    void Append(std::string_view value);
    bool Contains(std::string_view value) const;
    void Clear() { items_.clear(); }

    std::size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const std::string& At(std::size_t index) const { return items_.at(index); }
    const std::vector<std::string>& Items() const { return items_; }

    // The buffer that ValueTree::WriteArray writes the text form into.
    const std::string& Text() const { return text_; }

    bool operator==(const ValueArray& other) const { return items_ == other.items_; }

private:
    friend class ValueTree;
    std::vector<std::string> items_;
    mutable std::string text_;
};

}  // namespace kestrin
