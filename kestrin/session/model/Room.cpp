/*
 * Builds and searches the exit list of a room, which is emptied as a whole and not exit by exit.
 */
#include "kestrin/session/model/Room.h"

namespace kestrin {

Room::Room()
{
    SetString("name", "标准房间");
}

Room::~Room() = default;

// Ids are not checked for duplicates; with two equal ids the searches find the first.
RoomExit* Room::AddExit(std::string_view id, std::string_view name, std::string_view dir)
{
    auto exit = std::make_unique<RoomExit>();
    exit->SetString("id", id);
    exit->SetString("name", name.empty() ? id : name);
    exit->SetString("dir", dir);
    exits_.push_back(std::move(exit));
    // Each exit has its own allocation, so the pointer survives later additions and ends with
    // ClearExits.
    return exits_.back().get();
}

void Room::ClearExits()
{
    exits_.clear();
}

RoomExit* Room::FindExitById(std::string_view id) const
{
    for (const auto& exit : exits_)
        if (exit->GetString("id") == id)
            return exit.get();
    return nullptr;
}

std::string Room::FindExit(std::string_view id) const
{
    const RoomExit* exit = FindExitById(id);
    return exit ? exit->GetString("name") : std::string("out");
}

}  // namespace kestrin
