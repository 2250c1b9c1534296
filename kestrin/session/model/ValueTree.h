#pragma once
// Text keys mapped to child trees, strings, 32-bit integers and string
// arrays. A key holding '/' is a path: the part before the first '/' names a
// child tree, the rest is looked up in it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "kestrin/session/model/ValueArray.h"

namespace kestrin {

class ValueTree {
public:
    using ChildMap = std::map<std::string, std::unique_ptr<ValueTree>, std::less<>>;
    using StringMap = std::map<std::string, std::string, std::less<>>;
    using IntMap = std::map<std::string, int32_t, std::less<>>;
    using ArrayMap = std::map<std::string, std::unique_ptr<ValueArray>, std::less<>>;

    ValueTree();
    // Copies are exact for every key and value (also keys the text form
    // cannot carry).
    ValueTree(const ValueTree& other);
    ValueTree& operator=(const ValueTree& other);
    ValueTree(ValueTree&& other) noexcept;
    ValueTree& operator=(ValueTree&& other) noexcept;
    virtual ~ValueTree();

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int32_t value);
    // Replaces whatever the key held with a copy of the tree (an empty tree
    // for none).
    void SetChild(std::string_view key, const ValueTree& tree);
    void SetChild(std::string_view key, const ValueTree* tree);
    void SetArray(std::string_view key, const ValueArray& array);

    std::string GetString(std::string_view key) const;
    int32_t GetInt(std::string_view key) const;
    ValueTree* FindChild(std::string_view key);
    const ValueTree* FindChild(std::string_view key) const;
    // The array under the key, or none.
    const ValueArray* FindArray(std::string_view key) const;
    bool IsMissing(std::string_view key) const;

    void Remove(std::string_view key);
    int32_t AddInt(std::string_view key, int32_t delta);

    // Direct entries of the four maps together.
    int Count() const;
    // Empties the four maps; the text buffer stays as it is.
    void Clear();
    // Every distinct string value, taken in key order.
    void StringValues(ValueArray& out) const;

    // Makes this tree an exact copy of the source; none clears it.
    void Assign(const ValueTree* source);
    void Assign(const ValueTree& source) { Assign(&source); }

    // Deepest nesting of mappings that the text reader takes; deeper text is
    // refused, so server text can't run the reader out of stack.
    static constexpr int kMaxNesting = 64;

    // Reading the text form: the number of bytes used, or -1 when the text
    // does not follow it (or nests deeper than kMaxNesting). Entries read
    // before a failure stay.
    int ParseText(const char* text);
    int ParseText(std::string_view text) { return ParseMapping(text); }
    int ParseMapping(std::string_view text);
    // Writes the text form into the tree's text buffer and returns a copy.
    std::string WriteText() const;

    static int ParseArray(std::string_view text, ValueArray& array);
    static std::string WriteArray(const ValueArray& array);

    // The text buffer last written by WriteText.
    const std::string& Text() const { return text_; }

    const ChildMap& Children() const { return children_; }
    const StringMap& Strings() const { return strings_; }
    const IntMap& Integers() const { return integers_; }
    const ArrayMap& Arrays() const { return arrays_; }

    // Same entries in all four maps (text buffers are not compared).
    bool operator==(const ValueTree& other) const;

private:
    ValueTree& HolderFor(std::string_view& key);
    const ValueTree* FindHolder(std::string_view& key) const;
    void PutChild(std::string_view key, std::unique_ptr<ValueTree> child);
    void PutArray(std::string_view key, std::unique_ptr<ValueArray> array);
    void RemoveDirect(std::string_view key);
    void CopyFrom(const ValueTree& other);
    void WriteInto(std::string& out) const;
    int ParseBody(std::string_view text, std::size_t pos, int depth);

    ChildMap children_;
    StringMap strings_;
    IntMap integers_;
    ArrayMap arrays_;
    mutable std::string text_;
};

}  // namespace kestrin
