/*
 * Walks the avatar along a queue of tiles to a clicked point. WalkTo turns the click into a path
 * and aims at its first tile centre; OnWalk moves towards that centre, takes the next tile on
 * arrival, keeps the camera on the avatar and stands when the queue is empty. Tick sets the pace,
 * advancing the animation before it runs the state.
 */
#include "kestrin/scene/MainCharacter.h"

#include "kestrin/view/EngineState.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ObstacleGrid.h"

#include <algorithm>
#include <cstdlib>

namespace kestrin {

int32_t MainCharacter::walkHalfStep = 0;

namespace {

int32_t Sign(int32_t v)
{
    return (v > 0) - (v < 0);
}

bool TileWalkable(const ObstacleGrid* grid, int32_t tx, int32_t ty)
{
    return grid && grid->IsWalkable(tx * 16, ty * 16);
}

} // namespace

MainCharacter::MainCharacter()
{
    frameCounter = 0;
}

void MainCharacter::Tick()
{
    if (state == kWalk) {
        if (EveryNthFrame(1))
            return;
        if (++walkHalfStep >= 2) {
            walkHalfStep = 0;
            ++frameCounter;
        }
    } else {
        if (EveryNthFrame(3))
            return;
        ++frameCounter;
    }
    RunState();
}

void MainCharacter::OnWalk()
{
    // Reaching a centre spends this call on choosing the next tile, without moving. Tile 3 has its
    // centre at 3 * 16 + 8 = 56.
    if (Sign(stepTargetX - x) == 0 && Sign(stepTargetY - y) == 0) {
        if (path.empty()) {
            state = kStand;
            return;
        }
        const TilePoint next = path.front();
        path.pop_front();
        SetStepTarget(next.x * 16 + 8, next.y * 16 + 8);
        return;
    }
    const int subSteps = theEngine.RunMode ? 2 : 1;
    int32_t lastX = 0, lastY = 0;
    bool moved = false;
    for (int i = 0; i < subSteps; ++i) {
        const int32_t sx = Sign(stepTargetX - x), sy = Sign(stepTargetY - y);
        if (sx == 0 && sy == 0) {
            // The first sub-step may have moved the avatar already, so the camera is still centred
            // below, but the direction stays as it was.
            moved = false; // this sub-step found the target reached
            break;
        }
        const int32_t ax = std::abs(stepTargetX - x), ay = std::abs(stepTargetY - y);
        // The axis with more left to go moves first, y on a tie. The minimum prevents
        // overshooting: with 1 pixel left the step is 1.
        if (ax > ay)
            x += sx * std::min(2, ax);
        else
            y += sy * std::min(2, ay);
        lastX = sx;
        lastY = sy;
        moved = true;
    }
    Map::CentreCamera(x, y);
    if (!moved)
        return;
    if (lastX > 0)
        direction = 1;
    else if (lastX < 0)
        direction = 3;
    else if (lastY < 0)
        direction = 0;
    else if (lastY > 0)
        direction = 2;
}

void MainCharacter::WalkTo(int32_t viewX, int32_t viewY)
{
    const EngineState& e = theEngine;
    TilePoint goal{(e.cameraX + viewX) / 16, (e.cameraY + viewY) / 16};
    const TilePoint start{x / 16, y / 16};
    const ObstacleGrid* grid = ObstacleGrid::Current();
    const int32_t width = grid ? grid->Width() : 0, height = grid ? grid->Height() : 0;
    if (!TileWalkable(grid, goal.x, goal.y)) {
        // Looks in growing squares for the nearest walkable tile, the first in row order on a tie.
        // A smaller square wins even if its tile is farther: a corner at radius 3 (distance 18)
        // beats a straight 4 (16).
        for (int32_t r = 1; r <= 4; ++r) {
            bool found = false;
            TilePoint best{};
            int32_t bestDistance = 0;
            for (int32_t dy = -r; dy <= r; ++dy)
                for (int32_t dx = -r; dx <= r; ++dx) {
                    const int32_t tx = goal.x + dx, ty = goal.y + dy;
                    if (tx < 0 || ty < 0 || tx >= width || ty >= height || !TileWalkable(grid, tx, ty))
                        continue;
                    const int32_t d = dx * dx + dy * dy;
                    if (!found || d < bestDistance) {
                        found = true;
                        best = {tx, ty};
                        bestDistance = d;
                    }
                }
            if (found) {
                goal = best;
                break;
            }
        }
    }
    // Before any map there is no grid to search: the straight walk below.
    FindGridPath(grid ? grid->Cells() : nullptr, width, height, start.x, start.y, goal.x, goal.y, path);
    // Also reached when the grid holds no route: the walk then goes along the row and afterwards
    // the column, regardless of obstacles.
    if (path.empty()) {
        int32_t tx = start.x, ty = start.y;
        while (tx != goal.x) {
            tx += Sign(goal.x - tx);
            path.push_back({tx, start.y});
        }
        while (ty != goal.y) {
            ty += Sign(goal.y - ty);
            path.push_back({goal.x, ty});
        }
    }
    if (path.empty()) {
        state = kStand;
        return;
    }
    // A grid path begins with the avatar's own tile, so it first goes to that tile's centre. The
    // state is not changed to kWalk here.
    const TilePoint first = path.front();
    path.pop_front();
    SetStepTarget(first.x * 16 + 8, first.y * 16 + 8);
}

}  // namespace kestrin
