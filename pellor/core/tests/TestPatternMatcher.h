#pragma once
// The model's searches in tests use the automation's own pattern test.
#include "PatternMatcher.h"

class TestPatternMatcher : public PatternMatcher {
public:
    bool MatchAtStart(const std::string& text, const std::string& pattern) const override;
};
