#pragma once
// One way out of the current room: properties "id", "name" and "dir".
#include "PropertySet.h"

class RoomExit : public PropertySet {
public:
    RoomExit() = default;
    ~RoomExit() override;
};
