#pragma once
// Breadth-first search for a route with the fewest moves; among routes of one
// length, the one whose last-but-one room was queued first (exits in file
// order, the start room's shared exits after its own).
#include "pellor/automation/route/RoomNode.h"
#include "pellor/automation/route/RoomTable.h"

#include <memory>
#include <string_view>
#include <vector>

namespace pellor {

class PlayerCharacter;

class RouteFinder {
public:
    static constexpr int kByName1 = 1;
    static constexpr int kWalkOnly = 4; // no shared exits

    explicit RouteFinder(RoomTable& table) : table_(table) {}

    // From the start room (a private copy, owned by the finder, so the route
    // is used only while the finder lives) to the target; empty when none.
    std::vector<RoomNode*> FindRoute(std::string_view start, std::string_view target,
                                     const PlayerCharacter& player, int flags);

private:
    RoomTable& table_;
    std::unique_ptr<RoomNode> startCopy_;
};

}  // namespace pellor
