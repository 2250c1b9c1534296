#pragma once
// The action menu of the selection: what the player can do with it now,
// from its properties, where it lies and whether the room is a fight room.
#include <cstdint>

namespace kestrin {

class GameSession;

class ObjectMenu {
public:
    // Fills the session's command menu; 0 without a player (menu untouched).
    static int Build(GameSession& session);
};

}  // namespace kestrin
