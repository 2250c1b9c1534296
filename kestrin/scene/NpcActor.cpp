/*
 * Moves the other people in the room one pixel at a time. Tick lets Think change direction and
 * state at random, drops a highlight the host no longer confirms, and then runs the handler of the
 * current state. Kinds other than kOrdinary skip Think, so a selected person is not set walking by
 * it.
 */
#include "kestrin/scene/NpcActor.h"

#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/scene/SceneHost.h"

#include <cstdlib>

namespace kestrin {

namespace {

// Direction 0 lowers y, 1 raises x, 2 raises y and 3 lowers x; StepToward picks its directions by
// the same numbering.
constexpr int32_t kStepX[4] = {0, 1, 0, -1};
constexpr int32_t kStepY[4] = {-1, 0, 1, 0};

int32_t Sign(int32_t v)
{
    return (v > 0) - (v < 0);
}

} // namespace

void NpcActor::Tick()
{
    if (EveryNthFrame(3))
        return;
    Think();
    if (frameCounter % 240 == 0)
        CheckHighlight();
    ++frameCounter;
    RunState();
}

void NpcActor::Think()
{
    if (kind != kOrdinary)
        return;
    // The divisor is drawn anew from 240 to 247 on each call, so changes come at irregular times:
    // a counter of 480 passes only when 240 is drawn.
    const int32_t r = std::rand() % 8 + 240;
    if (frameCounter % r != 0)
        return;
    direction = std::rand() % 4;
    if (state == kStand || state == kWalk)
        state = std::rand() % 2 ? kWalk : kStand;
}

void NpcActor::CheckHighlight()
{
    if (kind != kHighlighted)
        return;
    int32_t selected = 0;
    if (!TheSceneHost().SelectedObject(selected) || selected != objectId)
        kind = kOrdinary;
}

// Sets a standing person walking when another one, not the avatar, is within about 16 pixels on
// both axes, so that people do not stay piled up.
void NpcActor::OnStand()
{
    if (kind != kOrdinary)
        return;
    const ActorManager* manager = ActorManager::Current();
    if (!manager)
        return;
    for (const auto& other : manager->Actors()) {
        if (other.get() == this || other->kind == kAvatar || other->objectId == objectId)
            continue;
        if (x >= other->x - 16 && x < other->x + 16 && y >= other->y - 16 && y < other->y + 16) {
            state = kWalk;
            return;
        }
    }
}

void NpcActor::OnWalk()
{
    if (direction < 0 || direction > 3)
        return;
    const ObstacleGrid* grid = ObstacleGrid::Current();
    // Someone whose box already overlaps blocked ground may step anywhere until the box fits
    // again; otherwise no step would be allowed.
    if (grid && !BoxWalkableAt(x, y))
        stuck = true;
    int32_t dx = kStepX[direction], dy = kStepY[direction];
    const bool allowed = stuck || !grid || BoxWalkableAt(x + dx, y + dy);
    const int32_t r = std::rand() % 8 + 240;
    if (frameCounter % r == 0)
        direction = std::rand() % 4;
    if (allowed) {
        x += dx;
        y += dy;
        if (stuck && grid && BoxWalkableAt(x, y))
            stuck = false;
        return;
    }
    // Tries all four directions from a random start, so no side is favoured.
    const int32_t first = std::rand() % 4;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t d = (first + k) % 4;
        if (!grid || BoxWalkableAt(x + kStepX[d], y + kStepY[d])) {
            direction = d;
            x += kStepX[d];
            y += kStepY[d];
            return;
        }
    }
    stuck = true;
    direction = (direction + 1) % 4;
    x += kStepX[direction];
    y += kStepY[direction];
}

void NpcActor::StepToward(int32_t tx, int32_t ty)
{
    // Distances under 16 pixels count as zero, so a person close on both axes keeps facing the
    // same way.
    const int32_t sx = Sign((tx - x) / 16), sy = Sign((ty - y) / 16);
    if (sx == 0 && sy == 0)
        return;
    const int32_t ax = std::abs(tx - x), ay = std::abs(ty - y);
    if (ax > ay)
        direction = sx > 0 ? 1 : 3;
    else if (sy != 0)
        direction = sy < 0 ? 0 : 2;
    else
        direction = sx > 0 ? 1 : 3;
}

}  // namespace kestrin
