/*
 * Replaces the bracket expressions of a command text with their values, the innermost first, until
 * none is found or a bound stops it. Expand picks the expression, ValueOf splits off a sum or
 * difference, and Evaluate tries computed names, choices, function calls and variables in that
 * order. Calls go to VariableFunctions, which comes back here for object names and reads the
 * InPattern_ flag that Expand sets. Brackets inside values from variables and built-in functions
 * travel as two control bytes until Expand ends, so they are not taken for new expressions.
 */
#include "pellor/automation/expression/VariableExpander.h"

#include "pellor/automation/expression/ArrayText.h"
#include "pellor/automation/expression/ConditionEvaluator.h"
#include "pellor/automation/expression/ExpressionHost.h"
#include "pellor/automation/expression/GbkScan.h"
#include "pellor/automation/expression/VariableFunctions.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <strings.h>

namespace pellor {
using namespace ::platform;

namespace {

// Stand-ins for brackets that arrived inside a value; both bytes are below
// every GBK trail byte, so they never sit inside a character.
constexpr char kOpen = '\x01';
constexpr char kClose = '\x02';

// Hides a finished value's brackets from Expand's search: a variable holding «[x]» goes in as that
// text and is not evaluated in the next round.
void Protect(std::string& value)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(value[i]);
        // A GBK trail byte can equal '[' (0x5B) or ']' (0x5D); stepping over it keeps such a
        // character intact.
        if (TextCodec::IsLeadByte(b) && i + 1 < value.size())
            ++i;
        else if (value[i] == '[')
            value[i] = kOpen;
        else if (value[i] == ']')
            value[i] = kClose;
    }
}

void Restore(std::string& text)
{
    for (char& c : text) {
        if (c == kOpen)
            c = '[';
        else if (c == kClose)
            c = ']';
    }
}

// Works on a copy, so the text still being expanded keeps its hidden brackets while conditions and
// debug lines see real ones.
std::string Restored(std::string text)
{
    Restore(text);
    return text;
}

// A '+' or '-' inside a function's parentheses is not an operator.
bool InsideParentheses(const std::string& e, std::size_t at)
{
    // In «[max(1+2,3)]» the last '(' before the first ')' lies left of the plus, so the plus is
    // inside. In «[f(1)+g(2)]» it is the one of g, right of the plus, so the plus is an operator.
    const std::size_t close = TextCodec::FindAscii(e, ')', at);
    if (close == std::string::npos)
        return false;
    const std::size_t open = GbkScan::FindLast(e, '(', close);
    return open != std::string::npos && open <= at;
}

bool IsChoice(const std::string& e)
{
    const std::size_t colon = TextCodec::FindAscii(e, ':');
    const std::size_t question = TextCodec::FindAscii(e, '?');
    return colon != std::string::npos && question != std::string::npos && question < colon;
}

bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Callers add and subtract in 64 bits and the cut to 32 happens here: 2147483647 + 1 gives
// -2147483648 without signed overflow.
std::string Wrapped(int64_t value)
{
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

} // namespace

// Functions receives *this before InPattern_ is initialised, so the VariableFunctions constructor
// may keep the reference but must not use the expander yet.
VariableExpander::VariableExpander(ExpressionHost& host, TargetResolver& targets)
    : Host(host), Functions(std::make_unique<VariableFunctions>(host, targets, *this))
{
}

// Defaulted here and not in the header, because unique_ptr needs the complete VariableFunctions
// type to delete it.
VariableExpander::~VariableExpander() = default;

VariableExpander::Result VariableExpander::Expand(std::string& text, bool fromPattern, std::size_t* mark)
{
    Result result;
    std::size_t unused = std::string::npos;
    std::size_t& at = mark ? *mark : unused;
    if (!text.empty() && text[0] == 'R') {
        text.erase(0, 1);
        // The mark moves back with the text; a mark on the 'R' itself has nothing left to point
        // at.
        if (at != std::string::npos)
            at = at == 0 ? std::string::npos : at - 1;
        return result;
    }
    // Once set, the flag holds for nested expansions too; the saved value goes back at the end, so
    // a pattern's expansion does not leave later commands in pattern mode.
    const bool outer = InPattern_;
    InPattern_ = InPattern_ || fromPattern;
    int& count = result.count;
    for (;;) {
        const std::size_t close = TextCodec::FindAscii(text, ']');
        if (close == std::string::npos)
            break;
        // The last '[' before the first ']' encloses no further brackets, so e is innermost. A ']'
        // with no '[' before it ends the loop, and the result still counts as complete.
        const std::size_t open = GbkScan::FindLast(text, '[', close);
        if (open == std::string::npos)
            break;
        // Tested before evaluating, so exactly kMaxReplacements expressions still complete. This
        // also ends a user function whose body calls itself.
        if (count == kMaxReplacements) {
            result.complete = false;
            break;
        }
        const std::string e = text.substr(open, close - open + 1);
        ++count;
        // Evaluated once for all equal occurrences: «[_随机] [_随机]» shows the same number twice and
        // counts as one replacement.
        const std::string f = ValueOf(e);
        std::string next;
        std::size_t nextMark = std::string::npos;
        std::size_t from = 0;
        bool tooLong = false;
        for (std::size_t hit; (hit = GbkScan::Find(text, e, from)) != GbkScan::npos; from = hit + e.size()) {
            // The mark survives when it lies between occurrences. In "ab[n]cd" with n = 7, mark 5
            // (the 'c') becomes 3 + (5 - 5) = 3, while marks 2 to 4 lie inside the expression and
            // become npos.
            if (at != std::string::npos && at >= from && at < hit)
                nextMark = next.size() + (at - from);
            next.append(text, from, hit - from);
            next += f;
            if (next.size() > kMaxLength) {
                tooLong = true;
                break;
            }
        }
        // next is dropped here, so text keeps its state from before this replacement.
        if (tooLong) {
            result.complete = false;
            break;
        }
        if (at != std::string::npos && at >= from)
            nextMark = next.size() + (at - from);
        next.append(text, from, std::string::npos);
        text = std::move(next);
        at = nextMark;
        if (Host.Debug())
            Host.Print("变量：" + Restored(e) + "=" + Restored(f) + "\n", true);
    }
    Restore(text);
    InPattern_ = outer;
    return result;
}

int32_t VariableExpander::Side(const std::string& text)
{
    std::string value;
    bool literal = false;
    // A side goes through Evaluate, not ValueOf, so it is not split at a further sign. Text that
    // names nothing is converted as a number itself, which is how «[n+1]» gets its 1.
    if (!Evaluate(text, value, literal))
        value = text;
    return DecimalText::ToInt32(value);
}

std::string VariableExpander::ValueOf(const std::string& e)
{
    const std::string inner = e.substr(1, e.size() - 2);
    const std::size_t plus = TextCodec::FindAscii(e, '+');
    // A plus right after the bracket has no left side and is not taken as addition.
    if (plus != std::string::npos && plus > 1 && !InsideParentheses(e, plus)) {
        const std::string left = e.substr(1, plus - 1);
        const std::string right = e.substr(plus + 1, e.size() - 2 - plus);
        return Wrapped(int64_t(Side(left)) + Side(right));
    }
    std::size_t minus = TextCodec::FindAscii(e, '-');
    if (minus != std::string::npos && !InsideParentheses(e, minus) && !IsChoice(e)) {
        // A leading '-' is a sign, so the operator is the next one: «[-5-3]» splits into "-5" and
        // "3" and gives -8. Without a second '-', an unknown inner text comes back as it is, so
        // «[-5]» stays -5.
        if (minus == 1) {
            minus = TextCodec::FindAscii(e, '-', 2);
            if (minus == std::string::npos) {
                std::string value;
                bool literal = false;
                if (!Evaluate(inner, value, literal))
                    return inner;
                if (literal)
                    Protect(value);
                return value;
            }
        }
        const std::string left = e.substr(1, minus - 1);
        const std::string right = e.substr(minus + 1, e.size() - 2 - minus);
        return Wrapped(int64_t(Side(left)) - Side(right));
    }
    std::string value;
    bool literal = false;
    if (Evaluate(inner, value, literal)) {
        if (literal)
            Protect(value);
        return value;
    }
    // A bare number stands for itself, «[7]» giving 7; an unknown name vanishes from the text.
    return AllDigits(inner) ? inner : std::string();
}

// Drops the literal flag, so brackets in the value come back unprotected.
bool VariableExpander::EvaluateVariable(const std::string& expression, std::string& value)
{
    bool literal = false;
    return Evaluate(expression, value, literal);
}

bool VariableExpander::ComputedName(const std::string& x, std::string& value)
{
    PlayerCharacter& player = Host.Player();
    if (x == "_随机") {
        // The remainder gives 0 to 9999.
        const int r = (Host.Rand15() << 15) | Host.Rand15();
        value = std::to_string(r % 10000);
        return true;
    }
    const std::pair<const char*, const int64_t*> numbers[] = {
        {"_mp", &player.Mp},       {"_maxmp", &player.MaxMp}, {"_hp", &player.Hp},
        {"_effhp", &player.EffHp}, {"_maxhp", &player.MaxHp},
    };
    for (const auto& [name, field] : numbers) {
        if (::strcasecmp(x.c_str(), name) == 0) {
            value = std::to_string(*field);
            return true;
        }
    }
    if (::strcasecmp(x.c_str(), "_follow") == 0) {
        int present = 0;
        // Counts patterns, not rows: a pattern that finds three rows still adds one.
        for (const std::string& pattern : Host.Script().Follow)
            if (Host.SideList().FindRow(pattern, 2) != -1)
                ++present;
        value = std::to_string(present);
        return true;
    }
    if (::strcasecmp(x.c_str(), "_alarm") == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1lf", Host.AlarmSecondsLeft());
        value = text;
        return true;
    }
    if (::strcasecmp(x.c_str(), "_skills") == 0) {
        std::vector<std::string> names;
        for (const SkillRecord& skill : player.Skills)
            names.push_back(skill.SkillName);
        value = ArrayText::JoinArray(names, 0);
        return true;
    }
    return false;
}

bool VariableExpander::Evaluate(const std::string& x, std::string& value, bool& literal)
{
    literal = false;
    if (x.empty()) {
        value.clear();
        return false;
    }
    // Comes before the variable lookup, so a user variable with one of these names is hidden.
    if (ComputedName(x, value)) {
        literal = true;
        return true;
    }
    const std::size_t question = TextCodec::FindAscii(x, '?');
    const std::size_t colon = TextCodec::FindAscii(x, ':');
    if (question != std::string::npos && colon != std::string::npos && question < colon) {
        // A malformed condition is not met: the second value.
        const int met = ConditionEvaluator::Evaluate(Restored(x.substr(0, question)), Host);
        value = met == 1 ? x.substr(question + 1, colon - question - 1) : x.substr(colon + 1);
        return true;
    }
    // With the last '(' as the split, «range(1,3).size()» has the name "range(1,3).size" and an
    // empty argument, which VariableFunctions takes apart at the dot.
    const std::size_t open = GbkScan::FindLast(x, '(');
    const std::size_t close = GbkScan::FindLast(x, ')');
    if (open != std::string::npos && close != std::string::npos && open < close) {
        const std::string argument = x.substr(open + 1, close - open - 1);
        bool userDefined = false;
        value = Functions->Call(x.substr(0, open), argument, ArrayText::Split(argument), userDefined);
        // A user function's body must be expanded in the next round, so its brackets stay live.
        literal = !userDefined;
        return true;
    }
    const auto found = Host.Variables().find(x);
    if (found != Host.Variables().end()) {
        value = found->second;
        literal = true;
        return true;
    }
    return false;
}

// A user function's body comes back with its arguments put in but its own brackets not yet
// expanded.
std::string VariableExpander::CallVariableFunction(const std::string& name, const std::string& argument,
                                                   const std::vector<std::string>& args)
{
    bool userDefined = false;
    return Functions->Call(name, argument, args, userDefined);
}

}  // namespace pellor
