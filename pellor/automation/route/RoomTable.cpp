#include "pellor/automation/route/RoomTable.h"

#include "pellor/automation/IniReader.h"
#include "platform/text/DecimalText.h"

#include <unistd.h>

bool RoomTable::Load(const std::string& fsPath)
{
    if (fsPath.empty() || ::access(fsPath.c_str(), R_OK) != 0)
        return false;
    Free();
    IniReader reader(fsPath);
    reader.Parse();
    const int32_t count = DecimalText::ToInt32(reader.GetValue("setting", "Num"));
    // Rooms named by exits join the table as well.
    if (count > 0)
        rooms_.reserve(static_cast<std::size_t>(count));
    for (int32_t n = 1; n <= count; ++n) {
        const std::string section = std::to_string(n);
        IniSection* found = reader.FindSection(section);
        if (!found)
            continue;
        const int32_t exits = DecimalText::ToInt32(reader.GetKeyInSection(found, "Num"));
        RoomNode room;
        room.name = RoomNode::NameBeforeColon(reader.GetKeyInSection(found, "Name1"));
        room.name2 = reader.GetKeyInSection(found, "Name2");
        for (int32_t i = 1; i <= exits; ++i) {
            const std::string exit = reader.GetKeyInSection(found, "out" + std::to_string(i));
            if (!exit.empty())
                room.AddExit(exit, *this);
        }
        reader.RemoveSection(found);
        FindOrAddRoom(room);
    }
    const int32_t shared = DecimalText::ToInt32(reader.GetValue("setting", "sharenum"));
    for (int32_t i = 1; i <= shared; ++i) {
        IniSection* found = reader.FindSection("Share_" + std::to_string(i));
        if (!found) {
            shared_.push_back(nullptr);
            continue;
        }
        auto exit = std::make_unique<SharedExit>();
        exit->obj = reader.GetKeyInSection(found, "obj");
        exit->cmd = reader.GetKeyInSection(found, "cmd");
        exit->out = reader.GetKeyInSection(found, "out");
        exit->mp = DecimalText::ToInt32(reader.GetKeyInSection(found, "mp"));
        reader.RemoveSection(found);
        shared_.push_back(std::move(exit));
    }
    return true;
}

void RoomTable::Free()
{
    rooms_.clear();
    shared_.clear();
}

RoomNode* RoomTable::FindRoomByName(std::string_view name)
{
    for (auto it = rooms_.rbegin(); it != rooms_.rend(); ++it)
        if ((*it)->name == name)
            return it->get();
    return nullptr;
}

RoomNode* RoomTable::FindOrAddRoom(const RoomNode& room)
{
    if (RoomNode* existing = FindRoomByName(room.name)) {
        *existing = room;
        return existing;
    }
    rooms_.push_back(std::make_unique<RoomNode>(room));
    return rooms_.back().get();
}
