#pragma once
// The regular-expression test used by object and list-row searches. The
// automation supplies the real one; the model only needs the question
// "does this pattern match at the first byte of this text".
#include <string>

namespace pellor {

class PatternMatcher {
public:
    virtual ~PatternMatcher() = default;
    // Compiled without options; true only when a match begins at text[0].
    // An invalid pattern matches nothing.
    virtual bool MatchAtStart(const std::string& text, const std::string& pattern) const = 0;
};

}  // namespace pellor
