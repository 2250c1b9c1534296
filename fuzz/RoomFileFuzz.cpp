// The room file as route walking loads it, then routes searched between
// its rooms with and without the shared exits. Input: the room file; a
// count of any size must cost no more than the lines written.
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "pellor/automation/route/RoomTable.h"
#include "pellor/automation/route/RouteFinder.h"
#include "pellor/core/model/PlayerCharacter.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace pellor;

namespace {

void CheckRoute(RoomTable& table, const PlayerCharacter& player, const RoomNode& from, const RoomNode& to, int flags)
{
    RouteFinder finder(table);
    const std::vector<RoomNode*> route = finder.FindRoute(from.name, to.name, player, flags);
    if (route.empty())
        return;
    FuzzCheck(route.front()->name == from.name && route.back()->name == to.name, "a route runs from start to target");
    FuzzCheck(route.size() <= table.Rooms().size() + 1, "a route visits each room once");
    for (std::size_t i = 1; i < route.size(); ++i)
        FuzzCheck(route[i - 1]->HasNeighbour(route[i]), "each move follows an exit");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ScratchFolder& folder = ScratchFolder::Get();
    folder.Write("rooms.ini", data, size);
    RoomTable table;
    FuzzCheck(table.Load(folder.Path() + "/rooms.ini"), "a written room file loads");

    std::set<const RoomNode*> rooms;
    std::set<std::string> names;
    for (const auto& room : table.Rooms()) {
        rooms.insert(room.get());
        FuzzCheck(names.insert(room->name).second, "room names are unique");
    }
    for (const auto& room : table.Rooms()) {
        FuzzCheck(room->neighbours.size() == room->commands.size(), "one command per exit");
        for (const RoomNode* n : room->neighbours)
            FuzzCheck(rooms.count(n) == 1, "every exit leads to a room of the table");
    }

    // Carrying every travel item, with MP enough for a few of them.
    PlayerCharacter player;
    player.Mp = 100;
    for (const auto& exit : table.SharedExits()) {
        GameObject item;
        item.IdText = exit->obj;
        player.Objects.push_back(item);
    }
    const auto& all = table.Rooms();
    if (all.empty())
        return 0;
    const RoomNode* picks[] = {all.front().get(), all[all.size() / 2].get(), all.back().get()};
    for (const RoomNode* from : picks)
        for (const RoomNode* to : picks)
            for (int flags : {RouteFinder::kByName1, RouteFinder::kByName1 | RouteFinder::kWalkOnly})
                CheckRoute(table, player, *from, *to, flags);
    return 0;
}
