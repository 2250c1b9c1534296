/*
 * Decides a condition text by recursion: Evaluate trims it, cuts it at the first "||" or, without
 * one, at the first "&&", and sends the sides back through itself; a piece with neither goes to
 * Compare. Cutting at "||" first makes "&&" bind tighter. A right side that the answer does not
 * need is neither evaluated nor printed.
 */
#include "pellor/automation/expression/ConditionEvaluator.h"

#include "pellor/automation/expression/ExpressionHost.h"
#include "pellor/automation/expression/GbkScan.h"
#include "platform/text/DecimalText.h"

namespace pellor {
using namespace ::platform;

namespace {

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

int Compare(const std::string& c)
{
    // The two-byte operators must stand before "<" and ">", or "5>=3" would be cut at ">" and
    // leave "=3" on the right.
    static const char* const operators[] = {"==", "!=", ">=", "<=", "<", ">"};
    for (const char* op : operators) {
        const std::size_t at = GbkScan::Find(c, op);
        if (at == GbkScan::npos)
            continue;
        const std::string left = c.substr(0, at);
        const std::string right = c.substr(at + std::char_traits<char>::length(op));
        const std::string_view name(op);
        // Equality compares the bytes of the two texts, so "01==1" is not met; the ordering
        // operators convert both sides to 32-bit numbers first.
        if (name == "==")
            return left == right;
        if (name == "!=")
            return left != right;
        const int32_t a = DecimalText::ToInt32(left);
        const int32_t b = DecimalText::ToInt32(right);
        if (name == ">=")
            return a >= b;
        if (name == "<=")
            return a <= b;
        if (name == "<")
            return a < b;
        return a > b;
    }
    return -1;
}

} // namespace

int ConditionEvaluator::Evaluate(const std::string& condition, ExpressionHost& host)
{
    const std::string c = Trim(condition);
    // A malformed part is not met: a typing slip never makes a condition true.
    if (const std::size_t at = GbkScan::Find(c, "||"); at != GbkScan::npos) {
        if (Evaluate(c.substr(0, at), host) == 1)
            return 1;
        // A joined condition yields 1 or 0; the -1 comes from a single comparison alone.
        return Evaluate(c.substr(at + 2), host) == 1 ? 1 : 0;
    }
    if (const std::size_t at = GbkScan::Find(c, "&&"); at != GbkScan::npos) {
        if (Evaluate(c.substr(0, at), host) != 1)
            return 0;
        return Evaluate(c.substr(at + 2), host) == 1 ? 1 : 0;
    }
    const int result = Compare(c);
    // The format error shows whatever the debug switch; the outcomes only with it.
    if (result < 0)
        host.Print("比较：" + c + "。格式错误。\n", true);
    else if (host.Debug())
        host.Print("比较：" + c + (result == 1 ? "。满足。\n" : "。不满足。\n"), true);
    return result;
}

}  // namespace pellor
