/*
 * Gives an item its default name and answers to kind 3.
 */
#include "kestrin/session/model/Item.h"

namespace kestrin {

Item::Item()
{
    SetString("name", "物品");
}

Item::~Item() = default;

bool Item::IsKind(int kind) const
{
    return kind == 3;
}

}  // namespace kestrin
