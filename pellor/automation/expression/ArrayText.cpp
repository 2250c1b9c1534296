/*
 * Joins and splits array texts and cuts map elements at their last ':', which is sought through
 * GbkScan so that the trail byte of a double-byte character is not taken for the colon.
 */
#include "pellor/automation/expression/ArrayText.h"

#include "pellor/patterns/SplitString.h"
#include "pellor/automation/expression/GbkScan.h"

namespace pellor {

std::string ArrayText::JoinArray(const std::vector<std::string>& array, int first, int end)
{
    int last = static_cast<int>(array.size());
    // An end past the array is cut to its size: end 9 on three elements joins up to the third.
    if (end != -1 && end < last)
        last = end;
    std::string out;
    for (int i = std::max(first, 0); i < last; ++i) {
        if (i > first)
            out += ',';
        out += array[i];
    }
    return out;
}

std::string ArrayText::PartBeforeLastColon(const std::string& text)
{
    const std::size_t at = GbkScan::FindLast(text, ':');
    // "a:b:c" gives "a:b" here and "c" in PartAfterLastColon.
    return at == GbkScan::npos ? std::string() : text.substr(0, at);
}

std::string ArrayText::PartAfterLastColon(const std::string& text)
{
    const std::size_t at = GbkScan::FindLast(text, ':');
    return at == GbkScan::npos ? text : text.substr(at + 1);
}

std::vector<std::string> ArrayText::Split(const std::string& text, char separator)
{
    std::vector<std::string> out;
    SplitString(text, out, separator);
    return out;
}

}  // namespace pellor
