/*
 * Stores strings, integers, child trees and arrays in four maps and converts the whole to and from
 * a text form. A '/' in a key steps into a child: setters go through HolderFor, which creates
 * missing children, and getters through FindHolder, which does not. Storing a string or an integer
 * leaves other kinds under the same name in place, while storing a child or an array clears the
 * name first. The reader and the writer both recurse along the nesting of the trees.
 */
#include "kestrin/session/model/ValueTree.h"

#include <cstdio>
#include <utility>

namespace kestrin {

namespace {

// Splits a key path at its first '/'; false for a plain key.
bool SplitPath(std::string_view key, std::string_view& head, std::string_view& rest)
{
    // "a/b/c" gives head "a" and rest "b/c". On false, head and rest are left untouched.
    const std::size_t slash = key.find('/');
    if (slash == std::string_view::npos)
        return false;
    head = key.substr(0, slash);
    rest = key.substr(slash + 1);
    return true;
}

// The byte at pos, NUL past the end: the readers stop at either.
char At(std::string_view text, std::size_t pos)
{
    return pos < text.size() ? text[pos] : '\0';
}

bool IsDigit(char c)
{
    // A plain comparison, because bytes above 127 may be negative as char and must not go to
    // isdigit.
    return c >= '0' && c <= '9';
}

template <class Map, class Key>
void Put(Map& map, Key key, typename Map::mapped_type value)
{
    // Overwrites in place when the key exists, so a string key is allocated only for a new entry.
    auto it = map.find(key);
    if (it == map.end())
        map.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}

} // namespace

ValueTree::ValueTree() = default;

ValueTree::ValueTree(const ValueTree& other)
{
    CopyFrom(other);
}

ValueTree& ValueTree::operator=(const ValueTree& other)
{
    // Assign copes with self-assignment and with a source inside this tree.
    Assign(&other);
    return *this;
}

ValueTree::ValueTree(ValueTree&& other) noexcept = default;
ValueTree& ValueTree::operator=(ValueTree&& other) noexcept = default;
ValueTree::~ValueTree() = default;

void ValueTree::CopyFrom(const ValueTree& other)
{
    // Expects an empty tree, as in the copy constructor: emplace below would keep an existing
    // child instead of replacing it. Children and arrays are cloned, so the two trees share
    // nothing afterwards.
    strings_ = other.strings_;
    integers_ = other.integers_;
    for (const auto& [key, child] : other.children_)
        children_.emplace(key, std::make_unique<ValueTree>(*child));
    for (const auto& [key, array] : other.arrays_)
        arrays_.emplace(key, std::make_unique<ValueArray>(*array));
}

// The tree that holds the last key of a path, creating the children on the
// way; a created child replaces whatever its name held before.
ValueTree& ValueTree::HolderFor(std::string_view& key)
{
    // The caller's key is shortened along the way: "map/bx" comes back as "bx" together with the
    // child "map".
    ValueTree* tree = this;
    std::string_view head, rest;
    while (SplitPath(key, head, rest)) {
        auto it = tree->children_.find(head);
        if (it == tree->children_.end()) {
            // A string or integer with this name gives way to the child: with a string "map"
            // present, SetInt("map/bx", 3) drops the string.
            tree->RemoveDirect(head);
            it = tree->children_.emplace(std::string(head), std::make_unique<ValueTree>()).first;
        }
        tree = it->second.get();
        key = rest;
    }
    return *tree;
}

const ValueTree* ValueTree::FindHolder(std::string_view& key) const
{
    // Cuts the key as HolderFor does but creates nothing; null means that a step of the path is
    // not a child tree.
    const ValueTree* tree = this;
    std::string_view head, rest;
    while (SplitPath(key, head, rest)) {
        auto it = tree->children_.find(head);
        if (it == tree->children_.end())
            return nullptr;
        tree = it->second.get();
        key = rest;
    }
    return tree;
}

void ValueTree::SetString(std::string_view key, std::string_view value)
{
    std::string copy(value); // the value may live in this tree
    // Must come after the copy, since it can drop the very entry that value views: with a string
    // "a", storing it under "a/b" removes "a" first.
    ValueTree& holder = HolderFor(key);
    Put(holder.strings_, key, std::move(copy));
}

void ValueTree::SetInt(std::string_view key, int32_t value)
{
    ValueTree& holder = HolderFor(key);
    Put(holder.integers_, key, value);
}

void ValueTree::SetChild(std::string_view key, const ValueTree& tree)
{
    // Copy first: the source may be an entry that the store replaces.
    PutChild(key, std::make_unique<ValueTree>(tree));
}

void ValueTree::SetChild(std::string_view key, const ValueTree* tree)
{
    // Null stores an empty child, which FindChild then finds, and does not remove the key.
    PutChild(key, tree ? std::make_unique<ValueTree>(*tree) : std::make_unique<ValueTree>());
}

void ValueTree::SetArray(std::string_view key, const ValueArray& array)
{
    PutArray(key, std::make_unique<ValueArray>(array));
}

void ValueTree::PutChild(std::string_view key, std::unique_ptr<ValueTree> child)
{
    ValueTree& holder = HolderFor(key);
    // Clears all four kinds, so afterwards the name stands for the child alone.
    holder.RemoveDirect(key);
    holder.children_.emplace(std::string(key), std::move(child));
}

void ValueTree::PutArray(std::string_view key, std::unique_ptr<ValueArray> array)
{
    ValueTree& holder = HolderFor(key);
    holder.RemoveDirect(key);
    holder.arrays_.emplace(std::string(key), std::move(array));
}

// Returns a copy. A key that holds only an integer gives "", as nothing is converted between
// kinds.
std::string ValueTree::GetString(std::string_view key) const
{
    const ValueTree* holder = FindHolder(key);
    if (!holder)
        return {};
    auto it = holder->strings_.find(key);
    return it == holder->strings_.end() ? std::string() : it->second;
}

// Gives 0 both for a stored 0 and for a missing key; IsMissing tells them apart.
int32_t ValueTree::GetInt(std::string_view key) const
{
    const ValueTree* holder = FindHolder(key);
    if (!holder)
        return 0;
    auto it = holder->integers_.find(key);
    return it == holder->integers_.end() ? 0 : it->second;
}

// The pointer stays owned by the tree and ends when the entry is replaced or removed.
const ValueTree* ValueTree::FindChild(std::string_view key) const
{
    const ValueTree* holder = FindHolder(key);
    if (!holder)
        return nullptr;
    auto it = holder->children_.find(key);
    return it == holder->children_.end() ? nullptr : it->second.get();
}

ValueTree* ValueTree::FindChild(std::string_view key)
{
    // as_const selects the const overload, without which this would call itself. Casting const
    // away is allowed because this object is not const.
    return const_cast<ValueTree*>(std::as_const(*this).FindChild(key));
}

const ValueArray* ValueTree::FindArray(std::string_view key) const
{
    const ValueTree* holder = FindHolder(key);
    if (!holder)
        return nullptr;
    auto it = holder->arrays_.find(key);
    return it == holder->arrays_.end() ? nullptr : it->second.get();
}

// True only when none of the four maps has the key; a path that breaks off early counts as missing
// too.
bool ValueTree::IsMissing(std::string_view key) const
{
    const ValueTree* holder = FindHolder(key);
    if (!holder)
        return true;
    return !holder->strings_.contains(key) && !holder->integers_.contains(key)
        && !holder->children_.contains(key) && !holder->arrays_.contains(key);
}

void ValueTree::RemoveDirect(std::string_view key)
{
    // One name can hold a string and an integer at once, so the search goes on after a hit.
    if (auto it = integers_.find(key); it != integers_.end())
        integers_.erase(it);
    if (auto it = strings_.find(key); it != strings_.end())
        strings_.erase(it);
    if (auto it = children_.find(key); it != children_.end())
        children_.erase(it);
    if (auto it = arrays_.find(key); it != arrays_.end())
        arrays_.erase(it);
}

void ValueTree::Remove(std::string_view key)
{
    std::string_view head, rest;
    if (!SplitPath(key, head, rest)) {
        RemoveDirect(key);
        return;
    }
    auto it = children_.find(head);
    if (it == children_.end())
        return;
    it->second->Remove(rest);
    // Children left empty go as well, at each level on the way back: removing "map/bx" when bx is
    // the only entry also removes "map".
    if (it->second->Count() == 0)
        children_.erase(it);
}

// A missing key counts as 0, so adding 5 stores 5. 2147483647 plus 1 gives -2147483648; the
// unsigned sum avoids signed overflow, which is undefined.
int32_t ValueTree::AddInt(std::string_view key, int32_t delta)
{
    // Wraps like the 32-bit arithmetic the server's values are kept in.
    const auto value = static_cast<int32_t>(static_cast<uint32_t>(GetInt(key)) + static_cast<uint32_t>(delta));
    SetInt(key, value);
    return value;
}

int ValueTree::Count() const
{
    // Counts direct entries only: a child is one whatever it holds, and a name with both a string
    // and an integer is two.
    return static_cast<int>(children_.size() + strings_.size() + integers_.size() + arrays_.size());
}

void ValueTree::Clear()
{
    children_.clear();
    strings_.clear();
    integers_.clear();
    arrays_.clear();
}

void ValueTree::StringValues(ValueArray& out) const
{
    // Replaces what out held. Only strings directly in this tree are taken, and equal ones appear
    // once.
    out.Clear();
    for (const auto& entry : strings_)
        out.AddUnique(entry.second);
}

void ValueTree::Assign(const ValueTree* source)
{
    // Null empties the tree. A child may be the source too: assigning child "a" leaves this tree
    // with the contents of "a" in place of its own.
    if (source == this)
        return;
    if (!source) {
        Clear();
        return;
    }
    // Built aside first: the source may be one of this tree's children.
    ValueTree copy(*source);
    children_ = std::move(copy.children_);
    strings_ = std::move(copy.strings_);
    integers_ = std::move(copy.integers_);
    arrays_ = std::move(copy.arrays_);
}

bool ValueTree::operator==(const ValueTree& other) const
{
    if (strings_ != other.strings_ || integers_ != other.integers_
        || children_.size() != other.children_.size() || arrays_.size() != other.arrays_.size())
        return false;
    // The sizes were compared above, so b cannot run past its end. Children and arrays are held by
    // pointer and so are compared through it; comparing the maps directly would compare addresses.
    for (auto a = children_.begin(), b = other.children_.begin(); a != children_.end(); ++a, ++b)
        if (a->first != b->first || !(*a->second == *b->second))
            return false;
    for (auto a = arrays_.begin(), b = other.arrays_.begin(); a != arrays_.end(); ++a, ++b)
        if (a->first != b->first || !(*a->second == *b->second))
            return false;
    return true;
}

// ---- text form ----

namespace {

void WriteArrayInto(const ValueArray& array, std::string& out)
{
    // Two items a and b become ({"a","b",}), with a comma after the last one as well. Items are
    // written without escapes, and ParseArrayBody likewise takes a backslash as a plain byte.
    out += "({";
    for (const std::string& item : array.Items()) {
        out += '"';
        out += item;
        out += "\",";
    }
    out += "})";
}

void WriteKey(const std::string& key, std::string& out)
{
    out += '"';
    out += key;
    out += "\":";
}

// Reads the elements of an array whose "({" ends just before pos. Returns
// the position after the closing ")" or -1.
int ParseArrayBody(std::string_view text, std::size_t pos, ValueArray& array)
{
    // The comma after an element is required, as the writer puts it there: ({"a",}) is read,
    // ({"a"}) gives -1. White space between elements is refused too.
    enum { BeforeElement, InElement, AfterElement, AfterBrace } state = BeforeElement;
    std::string element;
    for (;; ++pos) {
        const char c = At(text, pos);
        // Reached at the end of the text as well, so an unclosed array fails instead of looping
        // on.
        if (c == '\0')
            return -1;
        switch (state) {
        case BeforeElement:
            if (c == '"') {
                element.clear();
                state = InElement;
            } else if (c == '}') {
                state = AfterBrace;
            } else {
                return -1;
            }
            break;
        case InElement:
            if (c == '"') {
                array.Append(element);
                state = AfterElement;
            } else {
                element += c;
            }
            break;
        case AfterElement:
            if (c != ',')
                return -1;
            state = BeforeElement;
            break;
        case AfterBrace:
            if (c != ')')
                return -1;
            // pos is at the ")" here; the result is the index just past it.
            return static_cast<int>(pos + 1);
        }
    }
}

} // namespace

void ValueTree::WriteInto(std::string& out) const
{
    // Entries are grouped by kind: strings, integers, children, arrays. A name x and an hp of 5
    // give (["name":"x","hp":5,]).
    out += "([";
    for (const auto& [key, value] : strings_) {
        WriteKey(key, out);
        out += '"';
        for (char c : value) {
            // Without the backslash a quote inside the value would end it early when read back.
            // ParseBody removes the escapes again.
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += "\",";
    }
    for (const auto& [key, value] : integers_) {
        WriteKey(key, out);
        // The longest value, -2147483648, takes 11 characters and a NUL, so 16 bytes are enough.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
        out += digits;
        out += ',';
    }
    for (const auto& [key, child] : children_) {
        WriteKey(key, out);
        // Children append to the same string and leave their own text buffers alone.
        child->WriteInto(out);
        out += ',';
    }
    for (const auto& [key, array] : arrays_) {
        WriteKey(key, out);
        WriteArrayInto(*array, out);
        out += ',';
    }
    out += "])";
}

std::string ValueTree::WriteText() const
{
    // The buffer is rewritten although the method is const, so two threads must not call this on
    // one tree at once. The caller gets a copy.
    text_.clear();
    WriteInto(text_);
    return text_;
}

std::string ValueTree::WriteArray(const ValueArray& array)
{
    // The text also stays in the array, where Text() returns it until the next call.
    array.text_.clear();
    WriteArrayInto(array, array.text_);
    return array.text_;
}

int ValueTree::ParseText(const char* text)
{
    // Null is read as empty text, which clears the tree and gives -1.
    return ParseMapping(text ? std::string_view(text) : std::string_view());
}

int ValueTree::ParseMapping(std::string_view text)
{
    // Cleared before the first check, so text that is not a mapping leaves the tree empty. For the
    // same reason the text must not point into this tree.
    Clear();
    if (At(text, 0) != '(' || At(text, 1) != '[')
        return -1;
    return ParseBody(text, 2, 1);
}

// Reads the entries of a mapping whose "([" ends just before pos, the
// depth-th mapping counted from the outermost. Returns the position after
// the closing ")" or -1.
int ValueTree::ParseBody(std::string_view text, std::size_t pos, int depth)
{
    enum State { BeforeEntry = 2, AfterBracket, InKey, AfterKey, ValueStart, InString, AfterValue, InInt, AfterParen };
    // For (["hp":-5,]) the states run BeforeEntry, InKey, AfterKey, ValueStart, InInt,
    // BeforeEntry, AfterBracket, and the result is 12, the length of the text. A failure midway
    // keeps the entries stored so far.
    State state = BeforeEntry;
    std::string key, value;
    bool escaped = false;
    int32_t sign = 1;
    uint32_t accumulator = 0;

    for (;; ++pos) {
        const char c = At(text, pos);
        if (c == '\0')
            return -1;
        switch (state) {
        case BeforeEntry:
            if (c == ']') {
                state = AfterBracket;
            } else if (c == '"') {
                key.clear();
                state = InKey;
            } else {
                return -1;
            }
            break;
        case AfterBracket:
            if (c != ')')
                return -1;
            // Text after the closing ")" is not looked at; the caller can go on from this
            // position.
            return static_cast<int>(pos + 1);
        case InKey:
            // Keys have no escapes: the first quote ends them and a backslash is part of the name.
            if (c == '"')
                state = AfterKey;
            else
                key += c;
            break;
        case AfterKey:
            if (c != ':')
                return -1;
            state = ValueStart;
            break;
        case ValueStart:
            if (c == '"') {
                value.clear();
                escaped = false;
                state = InString;
            } else if (c == '-') {
                sign = -1;
                accumulator = 0;
                state = InInt;
            } else if (IsDigit(c)) {
                sign = 1;
                accumulator = static_cast<uint32_t>(c - '0');
                state = InInt;
            } else if (c == '(') {
                state = AfterParen;
            } else {
                return -1;
            }
            break;
        case InString:
            // The byte after a backslash is taken as it is, so \" gives a quote and \n gives the
            // letter n.
            if (escaped) {
                value += c;
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                // A key that comes twice keeps its last string.
                Put(strings_, std::string_view(key), std::move(value));
                value.clear();
                state = AfterValue;
            } else {
                value += c;
            }
            break;
        case AfterValue:
            if (c != ',')
                return -1;
            state = BeforeEntry;
            break;
        case InInt:
            // The comma ends the number and is used up here, so the next state is BeforeEntry and
            // not AfterValue. A number directly followed by ] is refused.
            if (c == ',') {
                // The sign is applied in unsigned arithmetic: for -5, 4294967295 * 5 wraps to
                // 4294967291, which is -5 as int32_t.
                Put(integers_, std::string_view(key), static_cast<int32_t>(static_cast<uint32_t>(sign) * accumulator));
                state = BeforeEntry;
            } else if (IsDigit(c)) {
                // Too many digits wrap modulo 2^32 and do not fail: 4294967297 is read as 1.
                accumulator = accumulator * 10u + static_cast<uint32_t>(c - '0');
            } else {
                return -1;
            }
            break;
        case AfterParen:
            // Bytes between a value's "(" and its "[" or "{" are skipped.
            if (c == '[') {
                // Bounds the recursion, and with it the stack that nested text can use. The
                // outermost mapping has depth 1; one level too many fails the whole text.
                if (depth >= kMaxNesting)
                    return -1;
                auto child = std::make_unique<ValueTree>();
                const int end = child->ParseBody(text, pos + 1, depth + 1);
                // The unfinished child is dropped here, and the -1 passes up through the enclosing
                // mappings.
                if (end < 0)
                    return -1;
                PutChild(key, std::move(child));
                // end is just past the child's ")", and the loop's ++pos is still to come, so
                // stepping back by one makes the next byte read the one at end.
                pos = static_cast<std::size_t>(end) - 1;
                state = AfterValue;
            } else if (c == '{') {
                auto array = std::make_unique<ValueArray>();
                const int end = ParseArrayBody(text, pos + 1, *array);
                if (end < 0)
                    return -1;
                PutArray(key, std::move(array));
                pos = static_cast<std::size_t>(end) - 1;
                state = AfterValue;
            }
            break;
        }
    }
}

int ValueTree::ParseArray(std::string_view text, ValueArray& array)
{
    // Emptied first, so a wrong opening leaves no elements, while a fault later on keeps those
    // read before it.
    array.Clear();
    if (At(text, 0) != '(' || At(text, 1) != '{')
        return -1;
    return ParseArrayBody(text, 2, array);
}

}  // namespace kestrin
