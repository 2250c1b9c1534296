/*
 * Tests whether a line matches from its first byte, with a pattern compiled for that one call or
 * with a handle the caller keeps.
 */
#include "pellor/patterns/MatchAtStart.h"

namespace pellor {

bool RegexMatchAtStart(std::string_view text, std::string_view pattern)
{
    RegexHandle re = Regex::Compile(pattern, Regex::Anchor::AtStart, Regex::Use::Once);
    return re && re->MatchesAtStart(text);
}

bool CompiledMatchAtStart(std::string_view text, const Regex* compiled)
{
    return compiled && compiled->MatchesAtStart(text);
}

}  // namespace pellor
