/*
 * Loads a map's small looping sprites, marks the cells they cover in the depth and obstacle grids,
 * then draws and steps them. Load reads the records, applies their point files and loads their
 * sprites in three passes; a record without a sprite keeps its grid marks but is skipped when
 * drawing. DrawFrames and AddToKey take the frame from the same tick through FrameOf, so the key
 * follows the picture, and Advance moves the ticks on. The grids and the map size have to be in
 * the engine state before Load, or the marks are lost.
 */
#include "kestrin/scene/LocalAnimations.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/scene/DepthGrid.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameKey.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/view/ResourceFile.h"

#include <algorithm>

namespace kestrin {

LocalAnimations::~LocalAnimations() = default;

bool LocalAnimations::Load(const char* configPath)
{
    ResourceFile config;
    if (!config.Open(configPath)) {
        DebugTrace("$tFailed to load Local config file %s", configPath ? configPath : "");
        return false;
    }
    const int32_t count = config.GetInt("nums");
    if (count <= 0)
        return true;
    // Each record takes bytes of the file; a larger count is damage.
    const int32_t kept = std::min(count, config.GetSize());
    records_.resize(static_cast<std::size_t>(kept));
    // The same keys are asked for once per record without a record number, so these reads depend
    // on the file's order.
    for (int32_t i = 0; i < kept; ++i) {
        AnIInfo& r = records_[static_cast<std::size_t>(i)];
        r.index = i;
        // Rounds down to the cell edge: 45 becomes 32.
        r.x = config.GetInt("x") / 16 * 16;
        r.y = config.GetInt("y") / 16 * 16;
        char file[256];
        config.GetString("file", file, sizeof file);
        r.file = file;
        const int32_t delay = config.GetInt("FrameDelay");
        r.frameDelay = delay <= 0 ? 10 : delay;
    }
    for (const AnIInfo& r : records_) {
        // The point file shares the sprite's name apart from its last three characters.
        std::string points = r.file;
        if (points.size() >= 3)
            points.replace(points.size() - 3, 3, "txt");
        if (!LoadPointFile(points, r.x, r.y))
            DebugTrace("$sLocal animated data set error................FAIL!");
    }
    for (AnIInfo& r : records_) {
        std::string header = "GameData\\Animate\\" + r.file;
        const std::size_t spr = header.rfind(".spr");
        if (spr != std::string::npos)
            header.replace(spr, 4, ".ini");
        auto sprite = std::make_unique<AnimateSprite>();
        if (sprite->Load(header.c_str()))
            r.sprite = std::move(sprite);
    }
    return true;
}

bool LocalAnimations::LoadPointFile(const std::string& pointFile, int32_t x, int32_t y)
{
    ResourceFile file;
    if (!file.Open(("GameData\\Animate\\" + pointFile).c_str()))
        return false;
    const int32_t count = std::min(file.GetInt("Number"), file.GetSize());
    const int32_t height = file.GetInt("Height");
    const EngineState& e = theEngine;
    // Depth counts up from the map's bottom edge: map height 1000, y 320 and height 40 give 640.
    const int32_t depth = e.mapHeight - height - y;
    DepthGrid* depthGrid = static_cast<DepthGrid*>(e.depthGrid);
    ObstacleGrid* obstacles = ObstacleGrid::Current();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t px = x + file.GetInt("nPointX");
        const int32_t py = y + file.GetInt("nPointY");
        const int32_t walk = file.GetInt("nWalk");
        // The skip comes after the three reads, so a point outside the map still uses up its
        // values and the next one reads its own.
        if (px <= 0 || py <= 0 || px >= e.mapWidth || py >= e.mapHeight)
            continue;
        if (walk == 1 && depthGrid)
            depthGrid->Set(px / 16, py / 16, depth);
        else if (walk == 0 && obstacles)
            obstacles->Block(px / 16, py / 16);
    }
    return true;
}

void LocalAnimations::DrawAll(uint32_t* view, int32_t pitch)
{
    DrawFrames(view, pitch);
    Advance();
}

bool LocalAnimations::InView(const AnIInfo& r) const
{
    const EngineState& e = theEngine;
    const int32_t fw = r.sprite->FrameWidth(), fh = r.sprite->FrameHeight();
    // The margin of two frame sizes keeps partly visible sprites. With the camera at 100 and
    // frames 32 wide, x may run from 36 to 548.
    return r.x >= e.cameraX - 2 * fw && r.x <= e.cameraX + 384 + 2 * fw && r.y >= e.cameraY - 2 * fh &&
           r.y <= e.cameraY + 320 + 2 * fh;
}

int32_t LocalAnimations::FrameOf(const AnIInfo& r)
{
    // With a delay of 10 and 4 frames, tick 57 gives 5 % 4 = frame 1. Callers first check that
    // there is at least one frame, as the remainder by zero is undefined.
    return (r.tick / std::max(r.frameDelay, 1)) % r.sprite->FrameCount();
}

void LocalAnimations::DrawFrames(uint32_t* view, int32_t pitch) const
{
    const EngineState& e = theEngine;
    for (const AnIInfo& r : records_)
        if (r.sprite && r.sprite->FrameCount() >= 1 && InView(r))
            r.sprite->DrawFrame(FrameOf(r), r.x - e.cameraX, r.y - e.cameraY, view, pitch);
}

void LocalAnimations::Advance()
{
    const EngineState& e = theEngine;
    // Remembering the clock value stops a second step when several frames are drawn within one
    // value.
    if (e.AnimationClock % 3 != 0 || e.AnimationClock == lastClock_)
        return;
    lastClock_ = e.AnimationClock;
    for (AnIInfo& r : records_)
        if (r.sprite && r.sprite->FrameCount() >= 1 && ++r.tick > 1000000)
            r.tick = 0;
}

void LocalAnimations::AddToKey(FrameKey& key) const
{
    const EngineState& e = theEngine;
    // This test must stay the same as the one in DrawFrames, or the key would no longer match what
    // is shown.
    for (const AnIInfo& r : records_)
        if (r.sprite && r.sprite->FrameCount() >= 1 && InView(r))
            key.Add(int64_t{r.index}).Add(int64_t{FrameOf(r)}).Add(int64_t{r.x - e.cameraX}).Add(int64_t{r.y - e.cameraY});
}

}  // namespace kestrin
