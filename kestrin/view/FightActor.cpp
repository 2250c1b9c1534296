/*
 * Steps the actor's tick unless SkipTick holds the call back.
 */
#include "kestrin/view/FightActor.h"

#include "kestrin/view/AnimationPace.h"

void FightActor::Tick()
{
    if (!SkipTick(lastClock, 3))
        ++tick;
}
