#pragma once
#include <string>
#include <string_view>

// What every match of a regular expression (as the automation compiles it:
// no options, GBK matched as bytes) must contain, found conservatively:
// anything the reader does not fully understand gives nothing.
struct RequiredLiteral {
    bool known = false;  // false: no promise, the pattern may match anything
    std::string prefix;  // text the match begins with (empty: none known)
    std::string longest; // the longest literal run the match contains

    static RequiredLiteral Of(std::string_view pattern);
};
