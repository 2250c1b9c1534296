#pragma once
#include "kestrin/view/tests/RecordingCanvas.h"
#include "kestrin/scene/tests/RecordingSceneHost.h"
#include "kestrin/view/tests/ViewFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

class Map;
class ObjectLayer;

// A program folder holding a copy of the generated GameData, a fresh engine with
// its map and ground-object layer, a recording host and a clock the test moves.
class SceneFixture : public ViewFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    Map& TheMap();
    ObjectLayer& Layer();
    // Enters a room: the map, then the player's avatar at the arrival point
    // the scene finds, as the session does on a room record.
    void EnterRoom(const std::string& mapName, const std::string& roomName, int32_t playerId = 1);
    // One frame of the scene into view and canvas, after the clock moved 16 ms.
    void Frame();
    void Frames(int n);
    uint32_t Pixel(int x, int y) const { return view[static_cast<std::size_t>(y) * 384 + x]; }
    // back.map bytes of a map w x h whose every cell is (tile, picture).
    static std::string BackMap(int32_t w, int32_t h, uint8_t tile, uint8_t picture);

    RecordingSceneHost host;
    RecordingCanvas canvas;
    std::vector<uint32_t> view = std::vector<uint32_t>(384 * 320, 0xFF000000u);
    uint32_t now = 1000;
};

}  // namespace kestrin
