#pragma once
#include "pellor/patterns/Regex.h"

#include <string_view>

namespace pellor {

// The pattern tests of the whole client: true when the pattern's leftmost
// match begins at the first byte of the text.
// Compiles the pattern for this one test; an invalid pattern gives false.
bool RegexMatchAtStart(std::string_view text, std::string_view pattern);
// A null handle gives false.
bool CompiledMatchAtStart(std::string_view text, const Regex* compiled);
inline bool CompiledMatchAtStart(std::string_view text, const RegexHandle& compiled)
{
    return CompiledMatchAtStart(text, compiled.get());
}

}  // namespace pellor
