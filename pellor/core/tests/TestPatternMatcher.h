#pragma once
// PCRE-backed matcher for the model's searches, as the automation's is.
#include "PatternMatcher.h"

class TestPatternMatcher : public PatternMatcher {
public:
    bool MatchAtStart(const std::string& text, const std::string& pattern) const override;
};
