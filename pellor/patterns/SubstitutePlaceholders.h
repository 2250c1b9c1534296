#pragma once
#include <string>
#include <string_view>

namespace pellor {

// Puts the script's Name, ID and TransObj in for "$Name", "$ID" and "$tie"
// (an empty value leaves its placeholder). For a pattern, a text that does
// not begin with 'R' is a wildcard pattern ('?' one byte, '*' any run) and
// one that does is a regular expression whose 'R' goes unless keepR.
void SubstitutePlaceholders(std::string& text, std::string_view name, std::string_view id,
                            std::string_view tie, bool isPattern, bool keepR);

}  // namespace pellor
