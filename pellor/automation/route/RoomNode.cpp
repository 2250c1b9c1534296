/*
 * Splits exit text into a destination and a command and stores them at the same index of two
 * vectors. AddExit turns the destination into a pointer through the RoomTable, and the lookups
 * then compare pointers, not names.
 */
#include "pellor/automation/route/RoomNode.h"

#include "pellor/automation/route/RoomTable.h"
#include "platform/text/TextCodec.h"

namespace pellor {
using namespace ::platform;

std::string RoomNode::NameBeforeColon(std::string_view text)
{
    return std::string(text.substr(0, TextCodec::FindAscii(text, ':')));
}

// "丙:/east;/north" gives "/east;/north", and a bare "乙" gives "/go 乙". The cast matters where char
// is signed: a byte of 0x80 or more would be negative and fail the test.
std::string RoomNode::ExitCommand(std::string_view exit)
{
    const std::size_t colon = TextCodec::FindAscii(exit, ':');
    std::string command(colon == std::string_view::npos ? exit : exit.substr(colon + 1));
    // A room name written in Chinese is walked to with "/go".
    if (!command.empty() && static_cast<unsigned char>(command[0]) >= 0x80)
        command = "/go " + command;
    return command;
}

void RoomNode::AddExit(std::string_view exit, RoomTable& table)
{
    const std::string destination = NameBeforeColon(exit);
    RoomNode* room = table.FindRoomByName(destination);
    // The bare room holds the place until its own section is read. That section then fills the
    // same object, so the pointer stored here stays good.
    if (!room) {
        RoomNode bare;
        bare.name = destination;
        room = table.FindOrAddRoom(bare);
    }
    neighbours.push_back(room);
    commands.push_back(ExitCommand(exit));
}

// An empty result can also come from an exit with nothing after its colon.
std::string RoomNode::StepCommandTo(const RoomNode* room) const
{
    for (std::size_t i = 0; i < neighbours.size(); ++i)
        if (neighbours[i] == room)
            return commands[i];
    return {};
}

bool RoomNode::HasNeighbour(const RoomNode* room) const
{
    for (const RoomNode* n : neighbours)
        if (n == room)
            return true;
    return false;
}

}  // namespace pellor
