#pragma once
// The room the player stands in, with its exits in the order they came.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kestrin/session/model/RoomExit.h"
#include "kestrin/session/model/WorldObject.h"

namespace kestrin {

class Room : public WorldObject {
public:
    using ExitList = std::vector<std::unique_ptr<RoomExit>>;

    Room();
    ~Room() override;

    // An empty name takes the id.
    RoomExit* AddExit(std::string_view id, std::string_view name, std::string_view dir);
    void ClearExits();
    const ExitList& Exits() const { return exits_; }
    RoomExit* FindExitById(std::string_view id) const;
    // The name of the exit with that id, "out" when there is none.
    std::string FindExit(std::string_view id) const;

private:
    ExitList exits_;
};

}  // namespace kestrin
