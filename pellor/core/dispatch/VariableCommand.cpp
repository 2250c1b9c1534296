/*
 * Carries out the script's variable commands on a table of names and string values and returns the
 * messages to print. Set tells its forms apart by position: the bare command lists, a blank after
 * the name assigns, a plus or minus does arithmetic, and a name alone shows its value. Unset and
 * UnsetAll erase entries. Names that begin with an underscore are internal: these commands neither
 * change nor remove them, and only the silent listing shows them.
 */
#include "pellor/core/dispatch/VariableCommand.h"

#include "pellor/patterns/MatchAtStart.h"
#include "pellor/patterns/SplitString.h"
#include "pellor/patterns/SubstitutePlaceholders.h"

#include <cstdint>

namespace pellor {

namespace {

// The format must contain "%s"; without it find returns npos and replace throws std::out_of_range.
// Format2 needs two, as it fills one through Format and then the other.
std::string Format(const char* format, const std::string& a)
{
    std::string out = format;
    out.replace(out.find("%s"), 2, a);
    return out;
}

std::string Format2(const char* format, const std::string& a, const std::string& b)
{
    std::string out = Format(format, a);
    out.replace(out.find("%s"), 2, b);
    return out;
}

std::string RefuseInternal(const std::string& name)
{
    return Format("不能改变内部变量%s。\n", name);
}

} // namespace

int32_t VariableCommand::ToNumber(const std::string& text)
{
    std::size_t i = 0;
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping after each digit keeps the 64-bit value from overflowing on long input. The cap
        // is one above INT32_MAX because its negative is exactly INT32_MIN; a positive value is
        // cut by one more below. So "99999999999" gives 2147483647, "-99999999999" gives
        // -2147483648, and "12ab" gives 12.
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

std::vector<std::string> VariableCommand::Set(Table& table, const std::string& command, bool silent, bool debug,
                                              const SetAt& setAt)
{
    // The length of the command word: 4 for "!set", 5 for "!sset". A command of just that length
    // asks for the listing, and one where no blank follows the word is ignored without a message.
    const std::size_t m = silent ? 5 : 4;
    std::vector<std::string> out;
    if (command.size() == m) {
        std::string listing = "你目前设定的环境变数有：\n";
        for (const auto& [name, value] : table)
            if (silent || !IsInternal(name))
                listing += Format2("%s = %s\n", name, value);
        out.push_back(std::move(listing));
        return out;
    }
    if (command.size() < m || command[m] != ' ')
        return out;

    const std::size_t w = m + 1;
    std::string shownName;
    std::string shownValue;
    // The first blank after the name ends it, and the rest is the value, further blanks included.
    // "!set a b c" has w = 5 and blank = 6, so a becomes "b c". This form is tested first, so a
    // plus or minus in such a command is plain text.
    const std::size_t blank = command.find(' ', w);
    if (blank != std::string::npos) {
        const std::string name = command.substr(w, blank - w);
        const std::string value = command.substr(blank + 1);
        if (IsInternal(name))
            return {RefuseInternal(name)};
        // An element assignment. For "x.at(2)", k is 1, the array is "x" and the index "2", with
        // the last character dropped as the closing bracket. With "p,q" stored and value "v",
        // setAt receives "p,q,2,v" and its fields, and its result replaces the whole array.
        // Without a setAt function the current text is stored back.
        const std::size_t k = name.find(".at(");
        if (k != std::string::npos) {
            const std::string array = name.substr(0, k);
            const std::string index = name.size() > k + 4 ? name.substr(k + 4, name.size() - 1 - (k + 4)) : "";
            const auto found = table.find(array);
            const std::string current = found == table.end() ? std::string() : found->second;
            const std::string text = current + "," + index + "," + value;
            std::vector<std::string> fields;
            SplitString(text, fields, ',');
            std::string result = setAt ? setAt(text, fields) : current;
            table[array] = std::move(result);
        } else {
            table[name] = value;
        }
        shownName = name;
        shownValue = value;
    } else {
        // A plus anywhere is preferred to a minus, so "n+-5" adds -5 and "a-b+1" adds 1 to "a-b".
        std::size_t p = command.find('+', w);
        bool add = p != std::string::npos;
        if (!add)
            p = command.find('-', w);
        if (p != std::string::npos) {
            const std::string name = command.substr(w, p - w);
            if (IsInternal(name))
                return {RefuseInternal(name)};
            // A name not yet in the table is created empty here and counts as 0; with "10" stored,
            // "n-3" leaves "7".
            std::string& entry = table[name];
            const int32_t n = ToNumber(command.substr(p + 1));
            const int32_t current = ToNumber(entry);
            // The script language's numbers wrap like the 32-bit longs they are.
            const uint32_t result = add ? uint32_t(current) + uint32_t(n) : uint32_t(current) - uint32_t(n);
            entry = std::to_string(static_cast<int32_t>(result));
            shownName = name;
            shownValue = entry;
        } else {
            const std::string name = command.substr(w);
            if (IsInternal(name))
                return {RefuseInternal(name)};
            shownName = name;
            // Showing a name that is not in the table also creates it, with an empty value.
            shownValue = table[name];
        }
    }
    if (!silent)
        out.push_back(Format2("你设置环境变量：%s 为 %s。\n", shownName, shownValue));
    // Independent of the silent flag, so "!sset" prints this line too when debugging is on.
    if (debug)
        out.push_back(Format2("set:%s -> %s\n", shownName, shownValue));
    return out;
}

std::vector<std::string> VariableCommand::Unset(Table& table, const std::string& pattern, const std::string& name,
                                                const std::string& id, const std::string& tie)
{
    if (pattern.empty())
        return {"变量名不能为空。\n"};
    if (IsInternal(pattern))
        return {"不能删除内部变量。\n"};
    std::string expanded = pattern;
    SubstitutePlaceholders(expanded, name, id, tie, true, false);
    std::string escaped;
    // Brackets in the pattern are escaped to match literally, as in names like "x(1)". This must
    // happen before the outer group is added, whose own brackets have to stay active.
    for (char c : expanded) {
        if (c == '(' || c == ')')
            escaped += '\\';
        escaped += c;
    }
    // The group makes the end anchor apply to the entire pattern, so "hp" does not remove "hpmax".
    const std::string whole = "(" + escaped + ")$";
    for (auto it = table.begin(); it != table.end();) {
        // Checked again for each name, because a wildcard can match internal names although the
        // pattern itself does not begin with an underscore.
        if (!IsInternal(it->first) && RegexMatchAtStart(it->first, whole))
            it = table.erase(it);
        else
            ++it;
    }
    return {"Ok.\n"};
}

std::vector<std::string> VariableCommand::UnsetAll(Table& table)
{
    for (auto it = table.begin(); it != table.end();) {
        if (IsInternal(it->first))
            ++it;
        else
            it = table.erase(it);
    }
    return {"Ok.\n"};
}

}  // namespace pellor
