/*
 * Turns a key's name into the decimal text of its code by trying forms in turn: a number, a single
 * character, F1 to F12, NUM0 to NUM9, then a table of words and arrows. The order matters, as a
 * lone "F" must be taken as a letter before the function-key test sees it.
 */
#include "pellor/automation/engine/ParseKeyName.h"

#include "platform/text/DecimalText.h"

#include "platform/text/TextCodec.h"

namespace pellor {
using namespace ::platform;

std::string ParseKeyName(std::string_view name)
{
    // A name that is already a positive number is taken as the code itself, so "112" comes back
    // unchanged.
    if (name.empty() || DecimalText::ToInt32(name) >= 1)
        return std::string(name);
    std::string upper(name);
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (TextCodec::IsLeadByte(static_cast<unsigned char>(upper[i])))
            ++i; // a trail byte is no letter
        else if (upper[i] >= 'a' && upper[i] <= 'z')
            upper[i] = static_cast<char>(upper[i] - 0x20);
    }
    if (upper.size() == 1)
        return std::to_string(static_cast<int>(static_cast<signed char>(upper[0])));
    if (upper[0] == 'F') {
        const int32_t n = DecimalText::ToInt32(std::string_view(upper).substr(1));
        // "F5" gives 116, while "F13" is out of range and comes back as it is.
        return n >= 1 && n <= 12 ? std::to_string(111 + n) : upper;
    }
    if (upper.size() == 4 && upper.compare(0, 3, "NUM") == 0) {
        const int32_t n = DecimalText::ToInt32(std::string_view(upper).substr(3));
        if (n >= 0 && n <= 9)
            return std::to_string(96 + n);
    }
    static const struct {
        const char* name;
        int code;
    } kWords[] = {{"LEFT", 37}, {"←", 37},   {"UP", 38},     {"↑", 38},       {"RIGHT", 39}, {"→", 39},
                  {"DOWN", 40}, {"↓", 40},   {"HOME", 36},   {"END", 35},     {"PAGEUP", 33},
                  {"PAGEDOWN", 34}};
    for (const auto& word : kWords)
        if (upper == word.name)
            return std::to_string(word.code);
    return upper;
}

}  // namespace pellor
