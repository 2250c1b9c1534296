/*
 * Parses numbers without consulting the C library's locale. Both readers skip white space and take
 * one sign themselves; ToInt32 then adds up digits by hand, while ToFloat hands the unsigned rest
 * to from_chars. With no digit to read, ToInt32 gives 0 but ToFloat returns false.
 */
#include "platform/text/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform {

namespace {

// The C locale's white space, whatever the user's locale says.
std::size_t SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    return i;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int32_t DecimalText::ToInt32(std::string_view text)
{
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // One past INT32_MAX is the magnitude of INT32_MIN, and capping there after each digit keeps
    // value * 10 well inside 64 bits however long the input is. "-2147483648" therefore comes out
    // exact, while "2147483648" is clamped to 2147483647.
    constexpr int64_t kBeyond = static_cast<int64_t>(INT32_MAX) + 1;
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), kBeyond);
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool DecimalText::ToFloat(std::string_view text, float& value)
{
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // A digit must start it ("inf", "nan" and a second sign do not), and
    // fixed-or-scientific reading never takes "0x".
    const bool digitFirst = i < text.size() && IsDigit(text[i]);
    const bool pointFirst = i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1]);
    if (!digitFirst && !pointFirst)
        return false;
    float read = 0;
    const std::from_chars_result r =
        std::from_chars(text.data() + i, text.data() + text.size(), read, std::chars_format::general);
    // The result sits in read until it passes here, so "1e39" fails without touching value.
    if (r.ec != std::errc() || !std::isfinite(read))
        return false;
    value = negative ? -read : read;
    return true;
}

}  // namespace platform
