#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

class RoomTable;

// One room of the room file: its name (the scene's key I), the name the
// console prints on entering, and its exits with their commands.
class RoomNode {
public:
    std::string name;
    std::string name2;
    RoomNode* backLink = nullptr; // search state
    bool visited = false;         // search state
    std::vector<RoomNode*> neighbours;
    std::vector<std::string> commands; // parallel to neighbours

    // "destination[:commands]"; a destination the table lacks is added as a
    // room without exits.
    void AddExit(std::string_view exit, RoomTable& table);
    // The command of the first exit to room, "" when it is no neighbour.
    std::string StepCommandTo(const RoomNode* room) const;
    bool HasNeighbour(const RoomNode* room) const;
    template <class Queue> void ExpandNeighbours(Queue& queue)
    {
        for (RoomNode* n : neighbours)
            if (!n->visited) {
                n->backLink = this;
                n->visited = true;
                queue.push_back(n);
            }
    }

    static std::string NameBeforeColon(std::string_view text);
    static std::string ExitCommand(std::string_view exit);
};

}  // namespace pellor
