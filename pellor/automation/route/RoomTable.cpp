/*
 * Loads rooms and shared exits from an INI file into two vectors that own them. Each section is
 * built up as a local RoomNode, whose exits may already append bare rooms to the table, and is
 * then stored under its name. Rooms live behind unique_ptr, so their addresses hold while the
 * vector grows, which the neighbour pointers depend on.
 */
#include "pellor/automation/route/RoomTable.h"

#include "pellor/patterns/IniReader.h"
#include "pellor/patterns/NumberedNames.h"
#include "pellor/patterns/ReadableFile.h"
#include "platform/text/DecimalText.h"

namespace pellor {
using namespace ::platform;

bool RoomTable::Load(const std::string& fsPath)
{
    if (!ReadableFile(fsPath))
        return false;
    // Comes after the readability check, so a failed load leaves the old rooms alone. From here
    // on, pointers to them are dead.
    Free();
    IniReader reader(fsPath);
    reader.Parse();
    const int32_t count = DecimalText::ToInt32(reader.GetValue("setting", "Num"));
    // The counts name sections and keys; only those the file holds can be
    // read, whatever number was written.
    const NumberedNames sections = NumberedNames::OfSections(reader);
    // With Num=2000000000 and sections 1, 2, 2000000000 and 2000000001, the first three are taken:
    // the work follows the file, and the count is only an upper limit.
    const std::vector<int32_t> roomSections = sections.UpTo("", count);
    // Rooms named by exits join the table as well.
    rooms_.reserve(roomSections.size());
    for (int32_t n : roomSections) {
        IniSection* found = reader.FindSection(std::to_string(n));
        if (!found)
            continue;
        const int32_t exits = DecimalText::ToInt32(reader.GetKeyInSection(found, "Num"));
        RoomNode room;
        room.name = RoomNode::NameBeforeColon(reader.GetKeyInSection(found, "Name1"));
        room.name2 = reader.GetKeyInSection(found, "Name2");
        for (int32_t i : NumberedNames::OfKeys(*found).UpTo("out", exits)) {
            const std::string exit = reader.GetKeyInSection(found, "out" + std::to_string(i));
            if (!exit.empty())
                room.AddExit(exit, *this);
        }
        reader.RemoveSection(found);
        // Stored after its exits, so new destinations stand before it in rooms_. If two sections
        // share a name, the later one wins.
        FindOrAddRoom(room);
    }
    const int32_t shared = DecimalText::ToInt32(reader.GetValue("setting", "sharenum"));
    for (int32_t i : sections.UpTo("Share_", shared)) {
        IniSection* found = reader.FindSection("Share_" + std::to_string(i));
        if (!found)
            continue;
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
    // Overwrites the contents in place, exits included, so rooms that already point here see the
    // new ones.
    if (RoomNode* existing = FindRoomByName(room.name)) {
        *existing = room;
        return existing;
    }
    rooms_.push_back(std::make_unique<RoomNode>(room));
    return rooms_.back().get();
}

}  // namespace pellor
