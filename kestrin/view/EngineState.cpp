#include "kestrin/view/EngineState.h"

namespace kestrin {

EngineState theEngine;
std::recursive_mutex RenderLock;
uint32_t LastFrameTime = 0;
FrameCounters theFrameCounters;

void ResetEngineState()
{
    EngineState& e = theEngine;
    e.requiredDisplayDepth = 32;
    e.SoundEffectsOn = 1;
    e.RunMode = 1;
    e.lastKnownLevel = -1;
    e.gameViewWindow = nullptr;
    e.screen = nullptr;
    e.cameraX = e.cameraY = 0;
    e.mapWidth = e.mapHeight = 0;
    e.InWorld = 0;
    e.FightMode = 0;
    e.AnimationClock = 0;
    e.hoveredObjectId = 0;
    e.splash = nullptr;
    e.mainCharacter = nullptr;
    e.hoveredActor = nullptr;
    e.modelSet = nullptr;
    e.actorManager = nullptr;
    e.fightScene = nullptr;
    e.magicTable = nullptr;
    e.objectLayer = nullptr;
    e.map = nullptr;
    e.mapPicture = nullptr;
    e.depthGrid = nullptr;
    e.obstacleGrid = nullptr;
    // A client started again in the same process may run on a clock that
    // starts over: stale frame times would hold the animation clock still.
    LastFrameTime = 0;
    theFrameCounters = FrameCounters{};
}

}  // namespace kestrin
