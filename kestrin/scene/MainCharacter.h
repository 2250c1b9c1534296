#pragma once
#include "kestrin/scene/Actor.h"
#include "kestrin/scene/GridPathSearch.h"

#include <deque>

namespace kestrin {

// The player's avatar: walks a grid path to where the player clicked.
class MainCharacter : public Actor {
public:
    MainCharacter();
    void Tick() override;
    void OnWalk() override;

    // A point of the 384x320 view.
    void WalkTo(int32_t viewX, int32_t viewY);
    void SetStepTarget(int32_t tx, int32_t ty)
    {
        stepTargetX = tx;
        stepTargetY = ty;
    }

    std::deque<TilePoint> path;
    int32_t stepTargetX = 0, stepTargetY = 0;

    // Shared by every avatar: the walk animation advances every second move.
    static int32_t walkHalfStep;
};

}  // namespace kestrin
