/*
 * Advances the pose counter that FightScene::FrameFor turns into frames.
 */
#include "kestrin/fight/FightActor.h"

#include "kestrin/fight/AnimationPace.h"

namespace kestrin {

void FightActor::Tick()
{
    if (!SkipTick(lastClock, 3))
        ++tick;
}

}  // namespace kestrin
