#pragma once
// The rooms of the room file. The table grows with the file: no room is
// dropped, however many exits name rooms without a section. Pointers to
// rooms stay valid until the next load or Free.
#include "pellor/automation/route/RoomNode.h"
#include "pellor/automation/route/SharedExit.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

class RoomTable {
public:
    // fsPath: a path of this file system. False (the old table kept) when
    // the file cannot be read.
    bool Load(const std::string& fsPath);
    void Free();

    // From the last room back.
    RoomNode* FindRoomByName(std::string_view name);
    // A room of that name takes room's contents; else a copy is appended.
    RoomNode* FindOrAddRoom(const RoomNode& room);

    const std::vector<std::unique_ptr<RoomNode>>& Rooms() const { return rooms_; }
    // The shared-exit sections the file holds, in the order of their numbers.
    const std::vector<std::unique_ptr<SharedExit>>& SharedExits() const { return shared_; }

private:
    std::vector<std::unique_ptr<RoomNode>> rooms_;
    std::vector<std::unique_ptr<SharedExit>> shared_;
};

}  // namespace pellor
