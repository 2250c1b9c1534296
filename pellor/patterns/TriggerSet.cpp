/*
 * Makes a trigger set ready for matching and later releases its compiled patterns; the header text
 * stays as Prepare left it.
 */
#include "pellor/patterns/TriggerSet.h"

#include "pellor/patterns/SubstitutePlaceholders.h"

namespace pellor {

void TriggerSet::Prepare(std::string_view name, std::string_view id, std::string_view tie, bool isPattern)
{
    // The tie is not passed on, so a "$tie" in the header stays. A regular expression loses its
    // 'R' here, and a second call would therefore treat it as a wildcard pattern.
    SubstitutePlaceholders(KEY, name, id, {}, isPattern, false);
    for (CommandRecord& t : Triggers)
        t.Prepare(name, id, tie, isPattern);
    Compiled = CommandRecord::CompileAtStart(KEY);
}

void TriggerSet::FreeCompiled()
{
    Compiled.reset();
    for (CommandRecord& t : Triggers)
        t.FreeCompiled();
}

}  // namespace pellor
