#pragma once
// Script patterns made from user text: a text beginning with 'R' is a regular
// expression (the 'R' removed); any other is a wildcard pattern in which '*'
// and '?' widen to ".*" and '.', every other byte keeping its regular-
// expression meaning, as in the script's lists. The script's Name, ID and
// TransObj stand in for "$Name", "$ID" and "$tie": they are not the user's
// pattern, so they go in as literal text.
#include <string>
#include <string_view>

namespace pellor {

class ExpressionHost;

class PatternText {
public:
    static std::string FromScript(std::string_view text, std::string_view name, std::string_view id,
                                  std::string_view tie);
    // Always the wildcard form, whatever the first byte.
    static std::string FromWildcard(std::string_view text, std::string_view name, std::string_view id,
                                    std::string_view tie);
    // Every regular-expression byte escaped; double-byte characters kept
    // whole, a stray lead byte written as a hex escape.
    static std::string Escape(std::string_view text);
    // "(%s)$": the match must cover the whole compared text.
    static std::string Whole(const std::string& pattern) { return "(" + pattern + ")$"; }
    // False, with a system line, for a pattern that does not compile.
    static bool Usable(const std::string& pattern, ExpressionHost& host);
};

}  // namespace pellor
