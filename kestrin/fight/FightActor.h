#pragma once
#include <cstdint>

namespace kestrin {

// One fighter of the fight view.
class FightActor {
public:
    enum State : int32_t { kAttack = 1, kMagic = 2, kStanding = 3, kFainted = 4 };

    virtual ~FightActor() = default;

    void SetState(int32_t newState) { state = newState; }
    int32_t GetTick() const { return tick; }
    // One tick on every third step of the animation clock.
    void Tick();

    int32_t objectId = 0;
    char name[32] = {};
    int32_t x = 0, y = 0; // foot point, map pixels
    int32_t tick = 0;
    int32_t direction = 0;
    int32_t state = kStanding;
    int32_t model = 0;
    int32_t homeX = 0, homeY = 0;
    int32_t isUser = 0;
    int32_t lastClock = -1;
};

}  // namespace kestrin
