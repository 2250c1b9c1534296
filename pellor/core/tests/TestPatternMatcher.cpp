/*
 * Forwards the matcher's test to RegexMatchAtStart and keeps no state.
 */
#include "TestPatternMatcher.h"

#include "MatchAtStart.h"

bool TestPatternMatcher::MatchAtStart(const std::string& text, const std::string& pattern) const
{
    return RegexMatchAtStart(text, pattern);
}
