#pragma once
// One way out of the current room: properties "id", "name" and "dir".
#include "kestrin/session/model/PropertySet.h"

namespace kestrin {

class RoomExit : public PropertySet {
public:
    RoomExit() = default;
    ~RoomExit() override;
};

}  // namespace kestrin
