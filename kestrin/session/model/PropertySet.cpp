/*
 * Supplies the base answer: no kind matches unless a subclass overrides it.
 */
#include "kestrin/session/model/PropertySet.h"

namespace kestrin {

PropertySet::~PropertySet() = default;

bool PropertySet::IsKind(int) const
{
    return false;
}

}  // namespace kestrin
