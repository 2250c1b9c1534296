#include "kestrin/session/model/PropertySet.h"

PropertySet::~PropertySet() = default;

bool PropertySet::IsKind(int) const
{
    return false;
}
