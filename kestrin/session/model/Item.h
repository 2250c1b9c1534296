#pragma once
// A thing that can be carried, worn or put into a container.
#include "kestrin/session/model/WorldObject.h"

namespace kestrin {

class Item : public WorldObject {
public:
    Item();
    ~Item() override;

    bool IsKind(int kind) const override;
};

}  // namespace kestrin
