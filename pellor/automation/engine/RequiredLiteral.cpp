#include "pellor/automation/engine/RequiredLiteral.h"

#include "platform/text/TextCodec.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

bool IsLead(char c) { return TextCodec::IsLeadByte(static_cast<unsigned char>(c)); }

// Escapes that stand for a class or an assertion and take no argument.
bool IsPlainClassEscape(char c) { return std::strchr("dDwWsSbBAzZhHvVRnrtfea", c) != nullptr; }

// Past the ']' of a class that starts at i ('['); npos when it never closes.
std::size_t SkipClass(std::string_view p, std::size_t i)
{
    ++i;
    if (i < p.size() && p[i] == '^')
        ++i;
    if (i < p.size() && p[i] == ']')
        ++i; // a leading ']' is a member
    while (i < p.size()) {
        if (p[i] == '\\') {
            i += 2;
        } else if (p[i] == '[' && i + 1 < p.size() && p[i + 1] == ':') {
            std::size_t end = p.find(":]", i + 2);
            if (end == std::string_view::npos)
                return std::string_view::npos;
            i = end + 2;
        } else if (p[i] == ']') {
            return i + 1;
        } else {
            i += IsLead(p[i]) && i + 1 < p.size() ? 2 : 1;
        }
    }
    return std::string_view::npos;
}

// Past the ')' of a group that starts at i ('('); npos when unbalanced.
std::size_t SkipGroup(std::string_view p, std::size_t i)
{
    int depth = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 < p.size() && (p[i + 1] == 'Q' || p[i + 1] == 'E'))
                return std::string_view::npos;
            i += 2;
        } else if (c == '[') {
            i = SkipClass(p, i);
            if (i == std::string_view::npos)
                return i;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            ++i;
            if (--depth == 0)
                return i;
        } else {
            i += IsLead(c) && i + 1 < p.size() ? 2 : 1;
        }
    }
    return std::string_view::npos;
}

// Past the '}' of a counted repeat {n}, {n,} or {n,m} at i; npos when the
// '{' begins no repeat (and is then a literal).
std::size_t SkipCount(std::string_view p, std::size_t i)
{
    std::size_t j = i + 1;
    const std::size_t digits = j;
    while (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j])))
        ++j;
    if (j == digits)
        return std::string_view::npos;
    if (j < p.size() && p[j] == ',') {
        ++j;
        while (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j])))
            ++j;
    }
    return j < p.size() && p[j] == '}' ? j + 1 : std::string_view::npos;
}

} // namespace

RequiredLiteral RequiredLiteral::Of(std::string_view p)
{
    RequiredLiteral out;
    std::vector<std::string> runs;
    std::string run;
    std::size_t lastUnit = 0; // bytes of the last unit in run
    bool atStart = true;      // nothing but '^' read so far
    bool prefixOpen = true;   // run is still the text the match begins with
    auto endRun = [&] {
        if (!run.empty()) {
            if (prefixOpen && out.prefix.empty() && runs.empty())
                out.prefix = run;
            runs.push_back(run);
        }
        run.clear();
        lastUnit = 0;
        prefixOpen = false;
    };
    auto literal = [&](std::string_view unit) {
        if (run.empty() && !atStart)
            prefixOpen = false;
        if (run.empty() && atStart)
            prefixOpen = true;
        atStart = false;
        run.append(unit);
        lastUnit = unit.size();
    };
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (IsLead(c) && i + 1 < p.size()) {
            literal(p.substr(i, 2));
            i += 2;
            continue;
        }
        switch (c) {
        case '\\': {
            if (i + 1 >= p.size())
                return {};
            const char e = p[i + 1];
            if (std::isalnum(static_cast<unsigned char>(e))) {
                if (!IsPlainClassEscape(e))
                    return {};
                endRun();
                atStart = false;
            } else {
                literal(p.substr(i + 1, 1));
            }
            i += 2;
            break;
        }
        case '*':
        case '?':
        case '+':
        case '{': {
            std::size_t after = i + 1;
            if (c == '{') {
                after = SkipCount(p, i);
                if (after == std::string_view::npos) {
                    literal(p.substr(i, 1));
                    ++i;
                    break;
                }
            }
            // The unit before a quantifier may be missing.
            if (lastUnit) {
                run.resize(run.size() - lastUnit);
                lastUnit = 0;
            }
            endRun();
            atStart = false;
            i = after;
            break;
        }
        case '|':
            return {};
        case '[':
            endRun();
            atStart = false;
            i = SkipClass(p, i);
            if (i == std::string_view::npos)
                return {};
            break;
        case '(': {
            // Options or verbs change how the rest reads.
            if (i + 1 < p.size() && p[i + 1] == '*')
                return {};
            if (i + 2 < p.size() && p[i + 1] == '?' && std::strchr("imsxXUJ-", p[i + 2]) != nullptr)
                return {};
            endRun();
            atStart = false;
            i = SkipGroup(p, i);
            if (i == std::string_view::npos)
                return {};
            break;
        }
        case '^':
            if (!atStart)
                endRun();
            ++i;
            break;
        case '.':
        case '$':
        case ')':
        case ']':
        case '}':
            endRun();
            atStart = false;
            ++i;
            break;
        default:
            literal(p.substr(i, 1));
            ++i;
            break;
        }
    }
    endRun();
    out.known = true;
    for (const std::string& r : runs)
        if (r.size() > out.longest.size())
            out.longest = r;
    return out;
}
