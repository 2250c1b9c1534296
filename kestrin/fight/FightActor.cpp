#include "kestrin/fight/FightActor.h"

#include "kestrin/fight/AnimationPace.h"

void FightActor::Tick()
{
    if (!SkipTick(lastClock, 3))
        ++tick;
}
