#pragma once
#include "kestrin/scene/Actor.h"

namespace kestrin {

// Another person in the room: wanders, bumps off others, turns to the player.
class NpcActor : public Actor {
public:
    void StepToward(int32_t x, int32_t y) override;
    void Tick() override;
    void OnWalk() override;
    void OnStand() override;

    void Think();
    void CheckHighlight();

    bool stuck = false;
};

}  // namespace kestrin
