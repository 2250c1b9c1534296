/*
 * Turns the text of a regular expression into a tree of sequences and items, and derives from that
 * tree a wider search expression and the byte strings a match can begin with. Parse runs a Parser
 * once over the text: Branches, Atom and Group call each other for nested groups and share one
 * cursor and two flags about what was just read. A false from any of them refuses the whole text,
 * so a half-read tree never gets out. Widened and Prefixes walk the finished tree without changing
 * it, and where they simplify they may let more match, never less.
 */
#include "pellor/automation/engine/PatternSyntax.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace pellor {

namespace {

constexpr int kMaxCount = 1000; // larger repeats are left to PCRE alone

// Both ends are included. The counter is an int, so a range up to 255 ends instead of wrapping as
// a byte would.
std::bitset<256> Range(int from, int to)
{
    std::bitset<256> s;
    for (int b = from; b <= to; ++b)
        s.set(static_cast<std::size_t>(b));
    return s;
}

// The class escapes as PCRE's default tables define them.
bool ClassEscape(char e, std::bitset<256>& out)
{
    switch (e) {
    case 'd':
    case 'D':
        out = Range('0', '9');
        break;
    case 'w':
    case 'W':
        out = Range('0', '9') | Range('A', 'Z') | Range('a', 'z');
        out.set('_');
        break;
    case 's':
    case 'S':
        out = Range('\t', '\r');
        out.set(' ');
        break;
    default:
        return false;
    }
    // A capital letter is the complement over all 256 bytes: \D holds the newline and every byte
    // from 0x80 up as well as the ASCII non-digits.
    if (std::isupper(static_cast<unsigned char>(e)))
        out.flip();
    return true;
}

// Escapes that stand for one byte.
bool ByteEscape(char e, unsigned char& out)
{
    switch (e) {
    case 'n': out = '\n'; return true;
    case 'r': out = '\r'; return true;
    case 't': out = '\t'; return true;
    case 'f': out = '\f'; return true;
    case 'e': out = 0x1B; return true;
    case 'a': out = 0x07; return true;
    default: return false;
    }
}

// The test against 0x80 comes first so that the locale has no say about high bytes.
bool IsAsciiAlnum(unsigned char c) { return c < 0x80 && std::isalnum(c); }

// Either case in the set brings in the other; 32 is the distance between 'a' and 'A'. Bytes
// outside the ASCII letters stay as they are.
void FoldCase(std::bitset<256>& s)
{
    for (int c = 'a'; c <= 'z'; ++c)
        if (s.test(static_cast<std::size_t>(c)) || s.test(static_cast<std::size_t>(c - 32))) {
            s.set(static_cast<std::size_t>(c));
            s.set(static_cast<std::size_t>(c - 32));
        }
}

// Recursive descent with i_ as the cursor. After a false the cursor and the output are left
// wherever they were, so the caller must drop both. The text is held as a view and must outlive
// the parser.
class Parser {
public:
    explicit Parser(std::string_view t) : t_(t) {}

    // Empty text is accepted and gives one empty sequence. A stray ')' makes Branches fail at
    // depth 0.
    bool Top(std::vector<PatternSyntax::Sequence>& out)
    {
        bool caseless = false;
        return Branches(out, caseless, 0) && i_ == t_.size();
    }

private:
    using Item = PatternSyntax::Item;
    using Sequence = PatternSyntax::Sequence;

    bool More() const { return i_ < t_.size(); }
    // Past the end this gives '\0', which a NUL byte in the text gives too; where the difference
    // matters, More or Has must be asked.
    char Peek(std::size_t ahead = 0) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : '\0'; }
    bool Has(std::size_t ahead) const { return i_ + ahead < t_.size(); }

    // Alternatives up to an unconsumed ')' or the end. An option change
    // inside one alternative holds for the later ones of the same group.
    bool Branches(std::vector<Sequence>& out, bool& caseless, int depth)
    {
        // Bounds the recursion through Atom and Group: 50 nested groups are read, the 51st refuses
        // the text.
        if (depth > 50)
            return false;
        // There is one sequence from the start, so out.back() is valid below and an empty
        // alternative, as in "a|" or "()", is kept as an empty sequence.
        out.emplace_back();
        while (More()) {
            const char c = Peek();
            // The ')' is left for Group to consume; with no group open it is an error.
            if (c == ')')
                return depth > 0;
            if (c == '|') {
                ++i_;
                out.emplace_back();
                continue;
            }
            if (!Atom(out.back(), caseless, depth))
                return false;
        }
        // Running out of text is the proper end at the top, but inside a group it means the ')' is
        // missing.
        return depth == 0;
    }

    // A caseless 'a' becomes the set {0x41, 0x61}. Bytes from 0x80 up stay plain bytes, since
    // without UTF-8 they have no case here.
    Item Literal(unsigned char b, bool caseless)
    {
        Item it;
        if (caseless && b < 0x80 && std::isalpha(b)) {
            it.kind = Item::Set;
            it.set.set(b);
            FoldCase(it.set);
        } else {
            it.byte = b;
        }
        return it;
    }

    // Quantifiers are handled before the two flags are cleared, because Quantifier decides by
    // them. Everything else starts a new item and clears them; Group sets afterComment_ again for
    // a comment or an option setting.
    bool Atom(Sequence& seq, bool& caseless, int depth)
    {
        const char c = Peek();
        switch (c) {
        case '*':
        case '+':
        case '?':
        case '{':
            return Quantifier(seq);
        default:
            break;
        }
        afterComment_ = false;
        lastQuantified_ = false;
        switch (c) {
        case '.': {
            ++i_;
            Item it;
            it.kind = Item::Set;
            it.set.set();
            it.set.reset('\n');
            seq.items.push_back(it);
            return true;
        }
        // Kept as an item although it matches no byte: a quantifier that follows then finds an
        // assertion and is refused, instead of being attached to the byte before.
        case '^':
        case '$': {
            ++i_;
            Item it;
            it.kind = Item::Assertion;
            seq.items.push_back(it);
            return true;
        }
        case '[':
            return Class(seq, caseless);
        case '\\':
            return Escape(seq, caseless);
        case '(':
            return Group(seq, caseless, depth);
        default:
            ++i_;
            seq.items.push_back(Literal(static_cast<unsigned char>(c), caseless));
            return true;
        }
    }

    // A backslash before anything but an ASCII letter or digit makes that byte literal, high bytes
    // included. A backslash at the end, back references such as \1, and letters not listed here
    // refuse the text.
    bool Escape(Sequence& seq, bool caseless)
    {
        if (!Has(1))
            return false;
        const unsigned char e = static_cast<unsigned char>(Peek(1));
        i_ += 2;
        Item it;
        unsigned char b = 0;
        if (!IsAsciiAlnum(e)) {
            it = Literal(e, caseless);
        } else if (ClassEscape(static_cast<char>(e), it.set)) {
            it.kind = Item::Set;
        } else if (ByteEscape(static_cast<char>(e), b)) {
            it.byte = b;
        } else if (std::string_view("bBAzZG").find(static_cast<char>(e)) != std::string_view::npos) {
            it.kind = Item::Assertion;
        } else {
            return false;
        }
        seq.items.push_back(it);
        return true;
    }

    // One member of a class at i_: a byte, or a class escape (set).
    enum class Member { Byte, Set, Bad };
    // For a Byte only b is written, for a Set only set. The assertion letters are not accepted
    // here, since inside a class \b means backspace and not a word boundary.
    Member ClassMember(unsigned char& b, std::bitset<256>& set)
    {
        const char c = Peek();
        // These open POSIX names such as [:alpha:]; any other '[' inside a class is an ordinary
        // byte.
        if (c == '[' && (Peek(1) == ':' || Peek(1) == '.' || Peek(1) == '='))
            return Member::Bad;
        if (c != '\\') {
            b = static_cast<unsigned char>(c);
            ++i_;
            return Member::Byte;
        }
        if (!Has(1))
            return Member::Bad;
        const unsigned char e = static_cast<unsigned char>(Peek(1));
        i_ += 2;
        if (!IsAsciiAlnum(e)) {
            b = e;
            return Member::Byte;
        }
        if (ClassEscape(static_cast<char>(e), set))
            return Member::Set;
        if (ByteEscape(static_cast<char>(e), b))
            return Member::Byte;
        return Member::Bad;
    }

    // Collects the members into one set, then applies case and negation to the whole. A class that
    // is not closed refuses the text.
    bool Class(Sequence& seq, bool caseless)
    {
        ++i_;
        bool negate = false;
        if (Peek() == '^' && More()) {
            negate = true;
            ++i_;
        }
        Item it;
        it.kind = Item::Set;
        bool first = true;
        for (;;) {
            if (!More())
                return false;
            // A ']' right after the opening, or after "[^", is a member: "[]a]" holds ']' and 'a'.
            if (Peek() == ']' && !first) {
                ++i_;
                break;
            }
            first = false;
            unsigned char lo = 0;
            std::bitset<256> set;
            const Member m = Peek() == ']' ? (++i_, lo = ']', Member::Byte) : ClassMember(lo, set);
            if (m == Member::Bad)
                return false;
            // A '-' just before the closing bracket is a plain member: "[a-]" holds 'a' and '-',
            // while "[a-c]" is a range. A range that starts with a class escape, as in "[\d-x]",
            // is refused.
            const bool range = Peek() == '-' && Has(1) && Peek(1) != ']';
            if (m == Member::Set) {
                if (range)
                    return false;
                it.set |= set;
                continue;
            }
            if (!range) {
                it.set.set(lo);
                continue;
            }
            ++i_; // '-'
            unsigned char hi = 0;
            // The upper end must be a single byte and not below the lower one, so "[c-a]" and
            // "[a-\d]" are refused.
            if (ClassMember(hi, set) != Member::Byte || hi < lo)
                return false;
            it.set |= Range(lo, hi);
        }
        // Folding must come before the negation. A caseless "[^a]" first becomes {A, a} and then
        // everything else; flipped first, the set would still hold 'A', and folding would bring
        // 'a' back.
        if (caseless)
            FoldCase(it.set);
        // The complement covers all 256 bytes, so unlike '.' a negated class can match a newline.
        if (negate)
            it.set.flip();
        seq.items.push_back(it);
        return true;
    }

    // At least one digit is needed. The limit is checked after each digit, so the number cannot
    // overflow however many digits follow: 1000 passes, 1001 is refused.
    bool Number(int& out)
    {
        if (!std::isdigit(static_cast<unsigned char>(Peek())))
            return false;
        out = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            out = out * 10 + (Peek() - '0');
            if (out > kMaxCount)
                return false;
            ++i_;
        }
        return true;
    }

    // Sets the repeat of the item read last. It refuses when there is nothing to repeat, as at the
    // start of an alternative, and when that item is an assertion or already has a quantifier.
    bool Quantifier(Sequence& seq)
    {
        if (seq.items.empty() || afterComment_)
            return false;
        Item& last = seq.items.back();
        // The counts alone do not show an earlier quantifier, since "a{1}" leaves them at 1 and 1;
        // lastQuantified_ covers that case.
        if (last.kind == Item::Assertion || last.min != 1 || last.max != 1 || lastQuantified_)
            return false;
        // These defaults are those of '*'; the cases change what differs. "{3}" gives 3 and 3,
        // "{2,}" gives 2 and -1, "{2,5}" gives 2 and 5; "{,5}" and "{5,2}" are refused.
        int min = 0, max = -1;
        switch (Peek()) {
        case '*': ++i_; break;
        case '+': ++i_; min = 1; break;
        case '?': ++i_; max = 1; break;
        default: // '{': only the strict forms; others read differently across versions
            ++i_;
            if (!Number(min))
                return false;
            max = min;
            if (Peek() == ',') {
                ++i_;
                max = -1;
                if (Peek() != '}' && !Number(max))
                    return false;
            }
            if (Peek() != '}' || (max >= 0 && max < min))
                return false;
            ++i_;
        }
        if (Peek() == '?' || Peek() == '+')
            ++i_; // lazy or possessive: at most narrower
        last.min = min;
        last.max = max;
        lastQuantified_ = true;
        return true;
    }

    // Reads a group's name through its closing delimiter. The name is not kept, as nothing here
    // refers to groups by name.
    bool Name(char end)
    {
        const std::size_t from = i_;
        while (More() && (IsAsciiAlnum(static_cast<unsigned char>(Peek())) || Peek() == '_'))
            ++i_;
        if (i_ == from || Peek() != end)
            return false;
        ++i_;
        return true;
    }

    // Reads from '(' through the matching ')'. Comments and bare option settings add no item;
    // lookarounds become an assertion; the rest become a Group item.
    bool Group(Sequence& seq, bool& caseless, int depth)
    {
        ++i_;
        bool assertion = false;
        // The group works on its own copy, so an option changed inside ends with it: in
        // "(?i)a(b(?-i)c)d" the 'd' is still caseless.
        bool groupCaseless = caseless;
        if (Peek() == '*')
            return false;
        if (Peek() == '?') {
            ++i_;
            const char k = Peek();
            if (k == '#') {
                // A comment ends at the first ')', whatever stands in between.
                const std::size_t end = t_.find(')', i_);
                if (end == std::string_view::npos)
                    return false;
                i_ = end + 1;
                afterComment_ = true;
                return true;
            }
            // An atomic group is read like a plain one. It can match less than the plain group, so
            // the result stays on the wide side.
            if (k == ':' || k == '>') {
                ++i_;
            } else if (k == '=' || k == '!') {
                ++i_;
                assertion = true;
            } else if (k == '<' && (Peek(1) == '=' || Peek(1) == '!')) {
                i_ += 2;
                assertion = true;
            } else if (k == '<') {
                ++i_;
                if (!Name('>'))
                    return false;
            } else if (k == 'P' && Peek(1) == '<') {
                i_ += 2;
                if (!Name('>'))
                    return false;
            } else if (k == '\'') {
                ++i_;
                if (!Name('\''))
                    return false;
            } else if (k == 'i' || k == '-') {
                // Only the caseless option is read, switched on or off. Combinations such as
                // "(?im)" fail below, where ')' or ':' must follow.
                const bool on = k == 'i';
                if (!on && Peek(1) != 'i')
                    return false;
                i_ += on ? 1 : 2;
                if (Peek() == ')') {
                    ++i_;
                    caseless = on; // for the rest of the enclosing group
                    afterComment_ = true;
                    return true;
                }
                if (Peek() != ':')
                    return false;
                ++i_;
                groupCaseless = on;
            } else {
                return false;
            }
        }
        Item it;
        it.kind = Item::Group;
        if (!Branches(it.branches, groupCaseless, depth + 1) || Peek() != ')')
            return false;
        ++i_;
        // The content had to be parsed to find its end and to refuse what cannot be read; then it
        // is dropped, since a lookaround takes no bytes.
        if (assertion) {
            it = Item();
            it.kind = Item::Assertion;
        }
        seq.items.push_back(std::move(it));
        // Both flags may still be set by the last thing inside the group. Without the reset the
        // '*' in "(a+)*" would count as a second quantifier and be refused.
        lastQuantified_ = false;
        afterComment_ = false;
        return true;
    }

    std::string_view t_;
    std::size_t i_ = 0;
    // A quantifier right after a comment or an option setting, or after
    // another quantifier, is left to PCRE alone.
    bool afterComment_ = false;
    bool lastQuantified_ = false;
};

// Every byte is written in hex, so none can act as syntax: '.' comes out as \x2e.
void AppendHex(std::string& out, unsigned b)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", b & 0xFF);
    out += text;
}

void Emit(const PatternSyntax::Sequence& seq, std::string& out);

// Alternatives inside a group are written whole, without trimming, because more of the expression
// may follow the group.
void EmitBranches(const std::vector<PatternSyntax::Sequence>& branches, std::string& out)
{
    out += "(?:";
    for (std::size_t i = 0; i < branches.size(); ++i) {
        if (i)
            out += '|';
        Emit(branches[i], out);
    }
    out += ')';
}

// Writes runs of neighbouring bytes as ranges: {a, b, c, x} gives [\x61-\x63\x78]. The set must
// not be empty, because "[]" would not be a complete class.
void EmitSet(const std::bitset<256>& set, std::string& out)
{
    out += '[';
    for (int b = 0; b < 256;) {
        if (!set.test(static_cast<std::size_t>(b))) {
            ++b;
            continue;
        }
        int e = b;
        while (e + 1 < 256 && set.test(static_cast<std::size_t>(e + 1)))
            ++e;
        AppendHex(out, static_cast<unsigned>(b));
        if (e > b) {
            out += '-';
            AppendHex(out, static_cast<unsigned>(e));
        }
        b = e + 1;
    }
    out += ']';
}

void EmitItems(const std::vector<PatternSyntax::Item>& items, std::size_t from, std::size_t to, std::string& out,
               bool trimmed, bool atStart);

void Emit(const PatternSyntax::Sequence& seq, std::string& out)
{
    EmitItems(seq.items, 0, seq.items.size(), out, false, false);
}

// Writes items from `from` up to but not including `to`. With trimmed, these are the ends of a top
// alternative: "a{2,5}b" gives \x61{2}\x62. With atStart the first item keeps its full repeat, as
// "aaab" has no match for \x61{2}\x62 at its first byte.
void EmitItems(const std::vector<PatternSyntax::Item>& items, std::size_t from, std::size_t to, std::string& out,
               bool trimmed, bool atStart)
{
    using Item = PatternSyntax::Item;
    for (std::size_t k = from; k < to; ++k) {
        // A copy, so that trimming the repeat leaves the tree as parsed.
        Item it = items[k];
        // At either end of a search, more repeats than the least never
        // decide whether there is a match.
        if (trimmed && ((k == from && !atStart) || k + 1 == to))
            it.max = it.min;
        switch (it.kind) {
        case Item::Byte:
            AppendHex(out, it.byte);
            break;
        case Item::Set:
            // A class such as "[^\w\W]" holds nothing. It is written as the complement of all
            // bytes, which likewise matches nothing.
            if (it.set.none())
                out += "[^\\x00-\\xff]";
            else
                EmitSet(it.set, out);
            break;
        case Item::Assertion:
            continue; // dropped: zero width, so the rest matches more, never less
        case Item::Group:
            EmitBranches(it.branches, out);
            break;
        }
        if (it.min == 1 && it.max == 1)
            continue;
        // An exact count is {3}, an open one {2,}, and '?' comes out as {0,1}.
        out += '{' + std::to_string(it.min);
        if (it.max != it.min)
            out += ',' + (it.max < 0 ? std::string() : std::to_string(it.max));
        out += '}';
    }
}

// Keeps a large repeat from making a long prefix.
constexpr int kMaxCopies = 16;

// The prefixes of one sequence after `acc`: the bytes up to the first item
// that is not plain bytes, through a group's alternatives (its end stops
// the reading). False when a prefix would be empty or there are too many.
bool PrefixesOf(const PatternSyntax::Sequence& seq, std::string acc, std::size_t most,
                std::vector<std::string>& out)
{
    using Item = PatternSyntax::Item;
    // Worked through: "a{3}b" gives "aaab"; "ab+c" gives "ab", since another 'b' or the 'c' may
    // follow; "a{20}b" stops after 16 copies; "ab?c" gives "a".
    for (const Item& it : seq.items) {
        if (it.kind == Item::Assertion)
            continue;
        if (it.kind == Item::Byte && it.min >= 1) {
            const int copies = std::min(it.min, kMaxCopies);
            acc.append(static_cast<std::size_t>(copies), static_cast<char>(it.byte));
            if (it.max == it.min && copies == it.min)
                continue;
            break;
        }
        // Each alternative goes on from its own copy of acc: "x(?:a|bc)y" gives "xa" and "xbc".
        // What follows the group is not read.
        if (it.kind == Item::Group && it.min >= 1) {
            for (const PatternSyntax::Sequence& branch : it.branches)
                if (!PrefixesOf(branch, acc, most, out))
                    return false;
            return true;
        }
        break;
    }
    // One empty prefix spoils the whole answer, since a match could then begin with anything. The
    // size is checked before adding, so out never grows past most.
    if (acc.empty() || out.size() >= most)
        return false;
    out.push_back(std::move(acc));
    return true;
}

} // namespace

// A partial list would miss matches of the alternatives not covered, so one failure empties the
// answer.
std::vector<std::string> PatternSyntax::Prefixes(std::size_t most) const
{
    std::vector<std::string> out;
    for (const Sequence& branch : top_)
        if (!PrefixesOf(branch, {}, most, out))
            return {};
    return out;
}

std::optional<PatternSyntax> PatternSyntax::Parse(std::string_view compiledText)
{
    PatternSyntax out;
    Parser parser(compiledText);
    if (!parser.Top(out.top_))
        return std::nullopt;
    return out;
}

// "a*bc+$" gives (?:\x62\x63) for a search anywhere: a* and $ go, and c+ shrinks to one. With
// atStart it gives (?:\x61{0,}\x62\x63), because the bytes before the 'b' must still be accounted
// for.
std::string PatternSyntax::Widened(bool atStart) const
{
    // A search matches wherever the middle of a match does: what may be
    // left out at either end of an alternative (at its end only, when the
    // match must begin at the start) is left out.
    std::string out = "(?:";
    for (std::size_t b = 0; b < top_.size(); ++b) {
        const auto& items = top_[b].items;
        std::size_t from = 0, to = items.size();
        auto optional = [](const Item& it) { return it.min == 0 || it.kind == Item::Assertion; };
        while (!atStart && from < to && optional(items[from]))
            ++from;
        // When everything in an alternative is optional nothing is left, and the empty alternative
        // matches every text.
        while (to > from && optional(items[to - 1]))
            --to;
        if (b)
            out += '|';
        EmitItems(items, from, to, out, true, atStart);
    }
    return out + ')';
}

}  // namespace pellor
