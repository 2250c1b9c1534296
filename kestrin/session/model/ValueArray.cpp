/*
 * Implements a string list that allows duplicates through Append and refuses them through
 * AddUnique, which scans the list from the start.
 */
#include "kestrin/session/model/ValueArray.h"

#include <algorithm>

namespace kestrin {

void ValueArray::AddUnique(std::string_view value)
{
    if (!Contains(value))
        Append(value);
}

void ValueArray::Append(std::string_view value)
{
    items_.emplace_back(value);
}

bool ValueArray::Contains(std::string_view value) const
{
    return std::find(items_.begin(), items_.end(), value) != items_.end();
}

}  // namespace kestrin
