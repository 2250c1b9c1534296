#pragma once
#include "pellor/patterns/Regex.h"

#include <string>
#include <string_view>

namespace pellor {

// An output filter: a printed line that its pattern matches at the first
// byte is dropped.
class FilterPattern {
public:
    FilterPattern() = default;
    explicit FilterPattern(std::string_view pattern) : Pattern(pattern) {}
    virtual ~FilterPattern() = default;

    RegexHandle Compiled;
    std::string Pattern;

    void Compile(std::string_view name, std::string_view id, std::string_view tie);
    void FreeCompiled() { Compiled.reset(); }
};

}  // namespace pellor
