/*
 * Sorts the names of a reader's sections, or of one section's keys, into lists of numbers under
 * the text before the number. The two factories gather through Add and then call Sort, on which
 * UpTo's binary search depends. The result holds its own copies, so keys read out of the file
 * afterwards do not change it.
 */
#include "pellor/patterns/NumberedNames.h"

#include "platform/profile/AsciiFold.h"

#include <algorithm>

namespace pellor {
using namespace ::platform;

NumberedNames NumberedNames::OfSections(const IniReader& reader)
{
    NumberedNames names;
    for (const IniSection& s : reader.Sections())
        names.Add(s.Name);
    names.Sort();
    return names;
}

NumberedNames NumberedNames::OfKeys(const IniSection& section)
{
    NumberedNames names;
    for (const IniKey& k : section.Keys)
        names.Add(k.Name);
    names.Sort();
    return names;
}

void NumberedNames::Add(const std::string& name)
{
    // Digits never occur inside a double-byte character, so the trailing
    // digits are the number.
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    const std::size_t digits = name.size() - start;
    // "%d" writes no leading zero and no more than ten digits.
    if (digits == 0 || digits > 10 || name[start] == '0')
        return;
    // Ten digits can pass the int32_t range, so the value is built in 64 bits and tested before
    // the cast: 2147483648 is dropped.
    int64_t value = 0;
    for (std::size_t i = start; i < name.size(); ++i)
        value = value * 10 + (name[i] - '0');
    if (value > INT32_MAX)
        return;
    numbers_[name.substr(0, start)].push_back(static_cast<int32_t>(value));
}

void NumberedNames::Sort()
{
    for (auto& [prefix, numbers] : numbers_) {
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    }
}

std::vector<int32_t> NumberedNames::UpTo(std::string_view prefix, int32_t count) const
{
    const auto found = numbers_.find(AsciiFold::Lower(prefix));
    if (found == numbers_.end() || count < 1)
        return {};
    const std::vector<int32_t>& numbers = found->second;
    // Of the numbers 1, 3 and 12, a count of 3 gives 1 and 3, and a count of 2 gives only 1.
    return {numbers.begin(), std::upper_bound(numbers.begin(), numbers.end(), count)};
}

}  // namespace pellor
