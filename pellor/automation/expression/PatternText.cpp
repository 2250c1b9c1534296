#include "pellor/automation/expression/PatternText.h"

#include "pellor/patterns/Regex.h"
#include "pellor/automation/expression/ExpressionHost.h"
#include "platform/text/TextCodec.h"

#include <cstring>

namespace pellor {
using namespace ::platform;

namespace {

bool IsSpecial(char c)
{
    return c != '\0' && std::strchr("\\^$.|?*+()[]{}", c) != nullptr;
}

// A lead byte before a byte that cannot end a character stands alone; a
// byte written after it must not pair with it, or an escaping '\\' or the
// first byte of a value would become its trail byte.
bool IsStrayLead(std::string_view text, std::size_t i)
{
    return TextCodec::IsLeadByte(static_cast<unsigned char>(text[i])) && TextCodec::CharLength(text, i) == 1;
}

// Placeholders in as literal text; in the wildcard form '*' and '?' turned
// into their expressions.
std::string Convert(std::string_view text, std::string_view name, std::string_view id, std::string_view tie,
                    bool wildcard)
{
    std::string out;
    bool afterStrayLead = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t w = TextCodec::CharLength(text, i);
        if (w == 2) {
            out.append(text.substr(i, 2));
            i += 2;
            afterStrayLead = false;
            continue;
        }
        const std::pair<std::string_view, std::string_view> holders[] = {{"$Name", name}, {"$ID", id}, {"$tie", tie}};
        bool replaced = false;
        for (const auto& [holder, value] : holders) {
            if (!value.empty() && text.compare(i, holder.size(), holder) == 0) {
                // An empty group keeps the user's stray byte apart from the value.
                if (afterStrayLead)
                    out += "(?:)";
                out += PatternText::Escape(value);
                i += holder.size();
                replaced = true;
                break;
            }
        }
        afterStrayLead = false;
        if (replaced)
            continue;
        if (wildcard && text[i] == '*')
            out += ".*";
        else if (wildcard && text[i] == '?')
            out += '.';
        else
            out += text[i];
        afterStrayLead = IsStrayLead(text, i);
        ++i;
    }
    return out;
}

} // namespace

std::string PatternText::Escape(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0, w; i < text.size(); i += w) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        w = TextCodec::CharLength(text, i);
        if (w == 2) {
            out.append(text.substr(i, 2));
        } else if (IsStrayLead(text, i)) {
            // As a hex escape, nothing written after it can pair with it.
            out += "\\x{";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            out += '}';
        } else {
            if (IsSpecial(text[i]))
                out += '\\';
            out += text[i];
        }
    }
    return out;
}

std::string PatternText::FromScript(std::string_view text, std::string_view name, std::string_view id,
                                    std::string_view tie)
{
    if (!text.empty() && text[0] == 'R')
        return Convert(text.substr(1), name, id, tie, false);
    return Convert(text, name, id, tie, true);
}

std::string PatternText::FromWildcard(std::string_view text, std::string_view name, std::string_view id,
                                      std::string_view tie)
{
    return Convert(text, name, id, tie, true);
}

bool PatternText::Usable(const std::string& pattern, ExpressionHost& host)
{
    if (Regex::Compile(pattern, Regex::Anchor::AtStart, Regex::Use::Once))
        return true;
    host.Print("【系统】模式无法使用：" + pattern + "\n", false);
    return false;
}

}  // namespace pellor
