/*
 * Fills in a record's placeholders in place and compiles its message to match at the start.
 */
#include "pellor/patterns/CommandRecord.h"

#include "pellor/patterns/SubstitutePlaceholders.h"

namespace pellor {

RegexHandle CommandRecord::CompileAtStart(std::string_view pattern)
{
    // Null here means there is nothing to compile ahead of time, not a bad pattern.
    if (pattern.empty() || IsVariablePattern(pattern))
        return nullptr;
    return Regex::Compile(pattern, Regex::Anchor::AtStart);
}

void CommandRecord::Prepare(std::string_view name, std::string_view id, std::string_view tie, bool isPattern)
{
    // "$tie" is never put into a pattern.
    SubstitutePlaceholders(Msg, name, id, {}, isPattern, false);
    for (std::string& c : Cmd)
        SubstitutePlaceholders(c, name, id, tie, false, true);
    for (std::string& o : Obj)
        SubstitutePlaceholders(o, name, id, tie, false, false);
    FreeCompiled();
    // Has to follow the substitution, as the handle does not track later changes to Msg.
    Compiled = CompileAtStart(Msg);
}

}  // namespace pellor
