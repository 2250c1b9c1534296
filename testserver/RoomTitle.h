#pragma once
// A world room's name as the client sees it: the N= of its room record.
// The client walks by these names ("go 0 <name>").
#include "testserver/World.h"

#include <string>

namespace testserver {

class RoomTitle {
public:
    // Empty when the room has no room record with a name.
    static std::string Of(const World::Room& room);
    // The key of the room an exit of here leads to whose name is title; empty when none.
    static std::string ExitTowards(const World& world, const World::Room& here, const std::string& title);
};

}  // namespace testserver
