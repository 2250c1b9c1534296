#pragma once
// The command language's arrays (comma-separated texts) and map elements
// («key:value»). Splitting is SplitString's.
#include <string>
#include <vector>

namespace pellor {

class ArrayText {
public:
    // Elements first .. end-1 joined with ","; end -1 means to the end.
    static std::string JoinArray(const std::vector<std::string>& array, int first, int end = -1);
    // The text before the last ':'; empty without one.
    static std::string PartBeforeLastColon(const std::string& text);
    // The text after the last ':'; the whole text without one.
    static std::string PartAfterLastColon(const std::string& text);
    static std::vector<std::string> Split(const std::string& text, char separator = ',');
};

}  // namespace pellor
