/*
 * Looks up values in the &key=value text on each request and converts them to numbers. Nothing is
 * cached except Kind, which is current only after ParseKind has run on the present Text.
 */
#include "pellor/core/model/ServerRecord.h"

#include <limits>

namespace pellor {

ServerRecord::~ServerRecord() = default;

void ServerRecord::Assign(const ServerRecord& other)
{
    Kind = 0;
    Text = other.Text;
}

int ServerRecord::SetText(const std::string& text)
{
    Text = text;
    return ParseKind();
}

std::string ServerRecord::GetValue(std::string_view key) const
{
    std::string pattern = "&";
    pattern.append(key);
    pattern += '=';
    // The leading & and the = keep key I1 from matching I10 or XI1; the first occurrence wins.
    const std::size_t at = Text.find(pattern);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + pattern.size();
    const std::size_t end = Text.find('&', at + 1);
    if (end == std::string::npos)
        return Text.substr(begin);
    // Possible only when the key itself contains an &, which the search from at + 1 then finds
    // inside the pattern.
    if (end < begin)
        return {};
    return Text.substr(begin, end - begin);
}

int ServerRecord::ParseKind()
{
    Kind = GetInt("C");
    return Kind;
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename T>
T ParseDecimal(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // Accumulate towards the sign so that the minimum is reachable.
    T value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        const T digit = s[i] - '0';
        if (negative) {
            // Tests before multiplying, so the step cannot overflow. For 32 bits at -214748364,
            // digit 8 still fits and gives -2147483648, while digit 9 returns the minimum.
            if (value < (std::numeric_limits<T>::min() + digit) / 10)
                return std::numeric_limits<T>::min();
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<T>::max() - digit) / 10)
                return std::numeric_limits<T>::max();
            value = value * 10 + digit;
        }
    }
    return value;
}

} // namespace

int32_t ServerRecord::ToInt(std::string_view value)
{
    return ParseDecimal<int32_t>(value);
}

int64_t ServerRecord::ToInt64(std::string_view value)
{
    return ParseDecimal<int64_t>(value);
}

}  // namespace pellor
