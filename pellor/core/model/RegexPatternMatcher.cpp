/*
 * Connects the PatternMatcher interface to the shared regular expression function, through one
 * instance for all callers.
 */
#include "pellor/core/model/RegexPatternMatcher.h"

#include "pellor/patterns/MatchAtStart.h"

namespace pellor {

const RegexPatternMatcher& RegexPatternMatcher::Shared()
{
    // Built on the first call and kept until exit.
    static const RegexPatternMatcher matcher;
    return matcher;
}

bool RegexPatternMatcher::MatchAtStart(const std::string& text, const std::string& pattern) const
{
    return RegexMatchAtStart(text, pattern);
}

}  // namespace pellor
