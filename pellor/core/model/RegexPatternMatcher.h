#pragma once
// The list searches' pattern test over the shared regular expressions.
#include "pellor/core/model/PatternMatcher.h"

namespace pellor {

class RegexPatternMatcher : public PatternMatcher {
public:
    static const RegexPatternMatcher& Shared();
    bool MatchAtStart(const std::string& text, const std::string& pattern) const override;
};

}  // namespace pellor
