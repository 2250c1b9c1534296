/*
 * Fills the placeholders in a filter's pattern, then replaces the old compiled regex with a
 * start-anchored one.
 */
#include "pellor/automation/FilterPattern.h"

#include "pellor/automation/SubstitutePlaceholders.h"

void FilterPattern::Compile(std::string_view name, std::string_view id, std::string_view tie)
{
    SubstitutePlaceholders(Pattern, name, id, tie, false, false);
    FreeCompiled();
    Compiled = Regex::Compile(Pattern, Regex::Anchor::AtStart);
}
