/*
 * Builds a fresh engine around a recording host and a clock the test controls, then takes it down
 * again. SetUp copies the game data into the test's own root before the layer and map are made, so
 * tests may rewrite files there. EnterRoom leads a player into a finished room, and Frame then
 * advances time and draws.
 */
#include "kestrin/scene/tests/SceneFixture.h"

#include "kestrin/state/ProgramFlags.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/scene/SceneSound.h"

#include <cstdlib>
#include <filesystem>

namespace kestrin {

void SceneFixture::SetUp()
{
    ViewFixture::SetUp();
    std::filesystem::copy(std::string(SUITE_GAMEDATA_DIR) + "/GameData", root + "/GameData",
                          std::filesystem::copy_options::recursive);
    ResetEngineState();
    ResetSceneSounds();
    MainCharacter::walkHalfStep = 0;
    SceneEntered = 0;
    // A fixed seed makes whatever draws on std::rand repeat from run to run.
    std::srand(7);
    SetFrameClock([this] { return now; });
    SetSceneHost(&host);
    auto* layer = new ObjectLayer;
    layer->LoadInfoTable("GameData\\Object\\Object.txt");
    theEngine.objectLayer = layer;
    theEngine.map = new Map;
}

void SceneFixture::TearDown()
{
    ReleaseEngine();
    ResetEngineState();
    // The host and the clock's lambda both refer to this fixture, so the globals must let go of
    // them before it is destroyed.
    SetSceneHost(nullptr);
    SetFrameClock(nullptr);
    ResetSceneSounds();
    SceneEntered = 0;
    ViewFixture::TearDown();
}

Map& SceneFixture::TheMap()
{
    return *Map::Current();
}

ObjectLayer& SceneFixture::Layer()
{
    return *ObjectLayer::Current();
}

void SceneFixture::EnterRoom(const std::string& mapName, const std::string& roomName, int32_t playerId)
{
    Map& map = TheMap();
    map.EnterScene(mapName.c_str(), roomName.c_str());
    // The rest of a wide background, as the window's timer would render it.
    while (map.RenderBackgroundSlice()) {
    }
    map.MatchExits();
    int32_t x = 100, y = 180;
    // When no exit gives an arrival point, the entry search with an empty name supplies one.
    if (!map.ResolveArrivalPoint(x, y))
        map.FindEntryPoint("", x, y);
    // A player the test has already added keeps its own name and icon.
    if (!host.HasObject(playerId))
        host.AddPerson(playerId, "player", 0, true);
    ActorManager::Current()->AddNpc(playerId);
    ActorManager::Current()->SetMainCharacter(playerId, x, y);
    map.FollowAvatar();
}

void SceneFixture::Frame()
{
    now += 16;
    ++theEngine.AnimationClock;
    std::fill(view.begin(), view.end(), 0xFF000000u);
    TheMap().Draw(view.data(), 384, &canvas);
    TheMap().AfterFrame();
}

void SceneFixture::Frames(int n)
{
    for (int i = 0; i < n; ++i)
        Frame();
}

std::string SceneFixture::BackMap(int32_t w, int32_t h, uint8_t tile, uint8_t picture)
{
    // The header is 44 bytes: 36 zeros, then width and height, lowest byte first. A tile and
    // picture pair follows for each cell, so 30 by 30 gives 44 + 1800 bytes and a zero width gives
    // the header alone.
    std::string bytes(36, '\0');
    for (int32_t v : {w, h})
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * k) & 0xFF));
    for (int64_t i = 0; i < static_cast<int64_t>(w) * h; ++i) {
        bytes.push_back(static_cast<char>(tile));
        bytes.push_back(static_cast<char>(picture));
    }
    return bytes;
}

}  // namespace kestrin
