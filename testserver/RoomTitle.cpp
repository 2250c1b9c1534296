/*
 * Reads room names out of room records and finds the exit whose destination bears a given name.
 */
#include "testserver/RoomTitle.h"

namespace testserver {

std::string RoomTitle::Of(const World::Room& room)
{
    for (const std::string& record : room.records) {
        if (record.rfind("&C=10&", 0) != 0)
            continue;
        // The & that ends the prefix may also begin the name field: in "&C=10&N=Inn&X=1" it is
        // found at 5 and the name is the 3 characters from 8.
        const std::size_t at = record.find("&N=");
        if (at == std::string::npos)
            return {};
        const std::size_t end = record.find('&', at + 3);
        return record.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
    }
    return {};
}

std::string RoomTitle::ExitTowards(const World& world, const World::Room& here, const std::string& title)
{
    for (const auto& [word, key] : here.exits) {
        const World::Room* there = world.FindRoom(key);
        if (there && Of(*there) == title)
            return key;
    }
    return {};
}

}  // namespace testserver
