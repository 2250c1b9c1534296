#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace kestrin {

class ActorManager;
class Actor;
class DDrawScreen;
class DepthCells;
class EngineObject;
class MainCharacter;
class ModelSet;
class SceneView;
class ViewWindow;
class XBitmap;
struct PackEntry;

// The game view's one shared record.
struct EngineState {
    int32_t requiredDisplayDepth = 32;
    ViewWindow* gameViewWindow = nullptr;
    DDrawScreen* screen = nullptr; // owned
    int32_t cameraX = 0;
    int32_t cameraY = 0;
    int32_t mapWidth = 0; // pixels
    int32_t mapHeight = 0;
    int32_t mapTilesWide = 0; // tiles of 16 pixels
    int32_t mapTilesHigh = 0;
    int32_t InWorld = 0;
    XBitmap* splash = nullptr;               // owned
    MainCharacter* mainCharacter = nullptr;  // owned by the actor manager
    Actor* hoveredActor = nullptr;           // not owned
    ModelSet* modelSet = nullptr;            // deleted by the map
    ActorManager* actorManager = nullptr;    // deleted by the map
    SceneView* fightScene = nullptr;         // owned
    EngineObject* magicTable = nullptr;      // owned
    int32_t FightMode = 0;
    EngineObject* objectLayer = nullptr;     // owned
    SceneView* map = nullptr;                // owned
    XBitmap* mapPicture = nullptr;           // deleted by the map
    DepthCells* depthGrid = nullptr;         // owned
    EngineObject* obstacleGrid = nullptr;    // owned
    uint8_t ShowFps = 0;
    EngineObject* LabelFont = nullptr;       // owned
    EngineObject* LabelFontBold = nullptr;   // owned
    uint8_t RunMode = 1;
    uint8_t SoundEffectsOn = 1;
    int32_t hoveredObjectId = 0;
    int32_t lastKnownLevel = -1;
    int32_t AnimationClock = 0;
    std::vector<PackEntry*> packIndex; // owned
};

extern EngineState theEngine;
// Held by a frame from clearing to presenting; re-entrant for progress frames.
extern std::recursive_mutex RenderLock;
// Milliseconds at the start of the latest frame.
extern uint32_t LastFrameTime;

// Counters beside the record: the frame-rate display and the animation clock's last step.
struct FrameCounters {
    int32_t frameCount = 0;
    float lastMeasureSeconds = 0.0f;
    float lastRate = 0.0f;
    uint32_t lastClockStep = 0;
    // The key of the last drawn scene frame, while it is known.
    uint64_t lastKey = 0;
    bool lastKeyValid = false;
    bool redrawWanted = false;
    int64_t framesDrawn = 0;
    int64_t framesSkipped = 0;
};
extern FrameCounters theFrameCounters;

void ResetEngineState();

}  // namespace kestrin
