#include "kestrin/session/model/Item.h"

Item::Item()
{
    SetString("name", "物品");
}

Item::~Item() = default;

bool Item::IsKind(int kind) const
{
    return kind == 3;
}
