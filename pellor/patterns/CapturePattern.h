#pragma once
#include "pellor/patterns/Regex.h"

#include <string>
#include <string_view>
#include <vector>

namespace pellor {

// A Seek entry: each "[name]" of the pattern captures a whole number
// (optionally negative) into the variable of that name, anywhere in a line.
class CapturePattern {
public:
    CapturePattern() = default;
    explicit CapturePattern(std::string_view pattern) : Pattern(pattern) {}

    RegexHandle Compiled;
    std::vector<std::string> VarNames;
    std::string Pattern;
    std::vector<std::string> Commands;
    // The text Compiled was compiled from: the brackets turned into groups.
    std::string Expression;

    void SetCommands(std::string_view text);
    // A name given twice or not a valid group name leaves Compiled null.
    void Compile(std::string_view name, std::string_view id, std::string_view tie);
    void FreeCompiled() { Compiled.reset(); }
};

}  // namespace pellor
