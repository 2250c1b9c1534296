/*
 * Holds what actors on the map share: a counter that advances on each tick, a state that picks the
 * operation to run, and the arithmetic that turns both into a sheet frame. The On operations are
 * empty here for derived classes to fill.
 */
#include "kestrin/scene/Actor.h"

#include "kestrin/view/EngineState.h"
#include "kestrin/scene/ModelSet.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/scene/SceneText.h"

#include <cstdlib>

namespace kestrin {

Actor::Actor() : frameCounter(std::rand() % 240) {}
Actor::~Actor() = default;

void Actor::StepToward(int32_t, int32_t) {}
void Actor::OnFaint() {}
void Actor::OnSleep() {}
void Actor::OnWalk() {}
void Actor::OnStand() {}
void Actor::OnSit() {}

void Actor::RunState()
{
    switch (state) {
    case kWalk: OnWalk(); break;
    case kFaint: OnFaint(); break;
    case kSleep: OnSleep(); break;
    case kSit: OnSit(); break;
    default: OnStand(); break;
    }
    if (frameCounter > 10000)
        frameCounter = 0;
}

void Actor::Tick()
{
    ++frameCounter;
    RunState();
}

bool Actor::EveryNthFrame(int32_t n)
{
    // Guards the remainder below against a division by zero.
    if (n <= 0)
        n = 1;
    const int32_t clock = theEngine.AnimationClock;
    if (lastClock == clock || clock % n != 0)
        return true;
    // Remembering the clock value lets an actor act once per value, however often it is asked.
    lastClock = clock;
    return false;
}

void Actor::SetCollisionBox(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    boxLeft = left;
    boxTop = top;
    boxRight = right;
    boxBottom = bottom;
}

int32_t Actor::Frame(const ModelSet& models) const
{
    const AnimInfo* info = models.RecordAt(modelId);
    if (!info)
        return -1;
    if (state < 0 || state > 4)
        return 0;
    const int32_t* row = info->rows[state];
    // A row of no frames or no steps counts them as one.
    const int32_t frames = row[1] > 0 ? row[1] : 1;
    const int32_t steps = row[2] > 0 ? row[2] : 1;
    // Each direction has its own run of frames. With first frame 10, 4 frames, 5 steps, counter 27
    // and direction 2: 10 + 5 % 4 + 8 = 19.
    return row[0] + (frameCounter / steps) % frames + frames * direction;
}

void Actor::SetName(const std::string& text)
{
    name = FieldText(text, 31);
    labelWidth = -1;
}

bool Actor::BoxWalkableAt(int32_t fx, int32_t fy) const
{
    const ObstacleGrid* grid = ObstacleGrid::Current();
    // Right and bottom are exclusive, hence the -1.
    return !grid || grid->IsAreaWalkable(fx + boxLeft, fy + boxTop, fx + boxRight - 1, fy + boxBottom - 1);
}

}  // namespace kestrin
