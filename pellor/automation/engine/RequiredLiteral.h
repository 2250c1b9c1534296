#pragma once
#include <string>
#include <string_view>

namespace pellor {

// What every match of a regular expression (as the automation compiles it:
// no options, GBK matched as bytes) must contain, read from the text PCRE
// is handed: anything the reader does not follow exactly gives nothing.
struct RequiredLiteral {
    bool known = false;  // false: no promise, the pattern may match anything
    std::string prefix;  // bytes the match begins with (empty: none known)
    std::string longest; // the longest run of bytes the match contains

    // The pattern as given to Regex::Compile.
    static RequiredLiteral Of(std::string_view pattern);
};

}  // namespace pellor
