/*
 * Turns the [name] parts of a pattern into named groups that capture whole numbers, and compiles
 * the result. Compile edits a working copy from left to right, noting each name in VarNames, then
 * stores the handle together with the text it came from.
 */
#include "pellor/patterns/CapturePattern.h"

#include "pellor/patterns/SplitString.h"
#include "pellor/patterns/SubstitutePlaceholders.h"
#include "platform/text/TextCodec.h"

namespace pellor {
using namespace ::platform;

namespace {

// '[' may be the trail byte of a GBK character; only real brackets count.
std::size_t FindBracketed(const std::string& w, const std::string& t, std::size_t from)
{
    for (std::size_t at = TextCodec::FindAscii(w, '[', from); at != std::string::npos;
         at = TextCodec::FindAscii(w, '[', at + 1))
        if (w.compare(at, t.size(), t) == 0)
            return at;
    return std::string::npos;
}

} // namespace

void CapturePattern::SetCommands(std::string_view text) { SplitString(text, Commands, ';'); }

void CapturePattern::Compile(std::string_view name, std::string_view id, std::string_view tie)
{
    // Rewrites Pattern itself, so a later Compile finds these placeholders already filled.
    SubstitutePlaceholders(Pattern, name, id, tie, false, false);
    std::string w = Pattern;
    VarNames.clear();
    std::size_t b = TextCodec::FindAscii(w, '[');
    std::size_t c = b == std::string::npos ? b : TextCodec::FindAscii(w, ']', b);
    while (c != std::string::npos && b < c) {
        std::string t = w.substr(b, c - b + 1);
        // Empty brackets stay as they are.
        if (t.size() > 2) {
            std::string var = t.substr(1, t.size() - 2);
            VarNames.push_back(var);
            std::string group = "(?<" + var + ">-?\\d+)";
            // Replaces every repeat: "[hp]" becomes "(?<hp>-?\d+)". The search goes on behind the
            // inserted group.
            for (std::size_t at = FindBracketed(w, t, 0); at != std::string::npos;
                 at = FindBracketed(w, t, at + group.size()))
                w.replace(at, t.size(), group);
        }
        // c now lies inside the longer group, still ahead of the next bracket.
        b = TextCodec::FindAscii(w, '[', c);
        if (b == std::string::npos)
            break;
        c = TextCodec::FindAscii(w, ']', b);
    }
    FreeCompiled();
    Compiled = Regex::Compile(w, Regex::Anchor::Anywhere);
    Expression = std::move(w);
}

}  // namespace pellor
