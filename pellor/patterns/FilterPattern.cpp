/*
 * Fills the placeholders in Pattern, then compiles it; in the other order the handle would match
 * the unfilled text.
 */
#include "pellor/patterns/FilterPattern.h"

#include "pellor/patterns/SubstitutePlaceholders.h"

namespace pellor {

void FilterPattern::Compile(std::string_view name, std::string_view id, std::string_view tie)
{
    SubstitutePlaceholders(Pattern, name, id, tie, false, false);
    FreeCompiled();
    Compiled = Regex::Compile(Pattern, Regex::Anchor::AtStart);
}

}  // namespace pellor
