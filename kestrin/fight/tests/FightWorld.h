#pragma once
#include "kestrin/session/connection/GameConnection.h"

#include <string>

namespace kestrin {

class WorldObject;

// A session without a server, holding the objects a fight test needs.
class FightWorld : public GameConnection {
public:
    WorldObject* Add(int32_t id, const std::string& gbkName, int32_t icon, bool isUser, int32_t hp, int32_t effective,
                     int32_t maximum);
    void MakePlayer(int32_t id, int32_t mp, int32_t maxMp);
};

}  // namespace kestrin
