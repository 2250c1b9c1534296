/*
 * Searches the room table breadth first and rebuilds the route from back links. The marks live in
 * the table's rooms, so searches sharing a table must not overlap, even with different finders.
 * Shared exits go onto a private copy of the start room.
 */
#include "pellor/automation/route/RouteFinder.h"

#include "pellor/core/model/PlayerCharacter.h"

#include <deque>

namespace pellor {

std::vector<RoomNode*> RouteFinder::FindRoute(std::string_view start, std::string_view target,
                                              const PlayerCharacter& player, int flags)
{
    std::vector<RoomNode*> route;
    RoomNode* from = nullptr;
    RoomNode* to = nullptr;
    // Runs through every room even once both ends are found, because marks left by an earlier
    // search would hide rooms.
    for (const auto& room : table_.Rooms()) {
        room->visited = false;
        room->backLink = nullptr;
        if (!from && room->name == start)
            from = room.get();
        if (!to && room->name == target)
            to = room.get();
    }
    if (!from || !to)
        return route;
    if (from == to) {
        route.push_back(from);
        return route;
    }
    // Replaces the copy of the previous search, so the first room of an earlier route from this
    // finder is gone.
    startCopy_ = std::make_unique<RoomNode>(*from);
    if (!(flags & kWalkOnly)) {
        auto& carried = const_cast<PlayerCharacter&>(player);
        for (const auto& exit : table_.SharedExits()) {
            if (!exit || !carried.FindByIdName(exit->obj))
                continue;
            // An mp of 0 asks for nothing; with mp 100, a player at 100 passes and one at 99 does
            // not.
            if (exit->mp != 0 && player.Mp < exit->mp)
                continue;
            // Shared moves lead only to rooms of the table; the table is not
            // changed by a search.
            if (RoomNode* destination = table_.FindRoomByName(exit->out)) {
                startCopy_->neighbours.push_back(destination);
                // AsExit gives "山:/t tie;/fly", of which "/t tie;/fly" is kept.
                startCopy_->commands.push_back(RoomNode::ExitCommand(exit->AsExit()));
            }
        }
    }
    std::deque<RoomNode*> queue{startCopy_.get()};
    while (!queue.empty()) {
        RoomNode* room = queue.front();
        queue.pop_front();
        if (room->HasNeighbour(to)) {
            to->backLink = room;
            for (RoomNode* r = to; r && r != startCopy_.get(); r = r->backLink)
                route.insert(route.begin(), r);
            route.insert(route.begin(), startCopy_.get());
            return route;
        }
        room->ExpandNeighbours(queue);
    }
    return route;
}

}  // namespace pellor
