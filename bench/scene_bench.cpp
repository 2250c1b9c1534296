// The map scene: the avatar's path search at its worst on a 200 x 200 map, and a
// whole scene frame (background, 20 buildings, 30 people with names, the avatar,
// exits) through the frame driver in display mode 0, with the overlay text drawn
// by nobody and by the Qt canvas.
#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/GridPathSearch.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/view/NullCanvas.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/scene/SceneHost.h"
#include "kestrin/view/ViewWindow.h"
#include "kestrin/view/qt/QtOverlayCanvas.h"
#include "platform/fs/ProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <map>

using namespace platform;

using namespace kestrin;

namespace {

constexpr int kSide = 200;

// Walls across every other row with one gap at alternating ends: the only way
// from the top left to the bottom row zigzags over the whole map.
std::vector<uint8_t> Serpentine()
{
    std::vector<uint8_t> cells(kSide * kSide, 0);
    for (int y = 1; y < kSide; y += 2)
        for (int x = 0; x < kSide; ++x)
            cells[static_cast<std::size_t>(y) * kSide + x] = (y / 2 % 2 == 0 ? x != kSide - 1 : x != 0) ? 1 : 0;
    return cells;
}

void PathSerpentine(benchmark::State& state)
{
    const std::vector<uint8_t> cells = Serpentine();
    std::deque<TilePoint> path;
    for (auto _ : state) {
        FindGridPath(cells.data(), kSide, kSide, 0, 0, kSide - 1, kSide - 2, path);
        benchmark::DoNotOptimize(path.size());
    }
    state.counters["path"] = static_cast<double>(path.size());
}

// An open map whose target is walled in: every cell is searched before giving up.
void PathUnreachable(benchmark::State& state)
{
    std::vector<uint8_t> cells(kSide * kSide, 0);
    const int tx = kSide - 2, ty = kSide - 2;
    for (auto [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
        cells[static_cast<std::size_t>(ty + dy) * kSide + tx + dx] = 1;
    std::deque<TilePoint> path;
    for (auto _ : state) {
        FindGridPath(cells.data(), kSide, kSide, 0, 0, tx, ty, path);
        benchmark::DoNotOptimize(path.size());
    }
}

// Open ground corner to corner: the common case.
void PathOpen(benchmark::State& state)
{
    std::vector<uint8_t> cells(kSide * kSide, 0);
    std::deque<TilePoint> path;
    for (auto _ : state) {
        FindGridPath(cells.data(), kSide, kSide, 0, 0, kSide - 1, kSide - 1, path);
        benchmark::DoNotOptimize(path.size());
    }
}

struct SinkWindow : ViewWindow {
    int DisplayDepth() const override { return 32; }
    void ShowFrame(const uint32_t* pixels, int, int, int) override { benchmark::DoNotOptimize(pixels); }
    void EndProgram(const std::string&, int) override {}
};

struct BenchHost : SceneHost {
    std::map<int32_t, std::string> names;
    std::vector<SceneExit> exits = {{"north", "北门", "north"}, {"east", "东门", "east"}, {"south", "南门", "south"},
                                    {"west", "西门", "west"},   {"kezhan", "客栈", ""},   {"alley", "小巷", "up"}};
    bool HasObject(int32_t id) override { return names.count(id) != 0; }
    int32_t ObjectInt(int32_t id, const char* key) override
    {
        const std::string k = key;
        return k == "icon" ? id % 2 : k == "max_hp" ? 100 : k == "hp" ? 80 : k == "is_user" ? id % 3 == 0 : 0;
    }
    std::string ObjectString(int32_t id, const char*) override { return names[id]; }
    bool RoomExits(std::vector<SceneExit>& out) override
    {
        out = exits;
        return true;
    }
    bool HasRoomExits() override { return true; }
    bool MousePosition(int& x, int& y) override
    {
        x = 200;
        y = 150;
        return true;
    }
};

void SceneFrame(benchmark::State& state)
{
    const bool qtText = state.range(0) != 0;
    static int argc = 1;
    static char name[] = "scene_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (qtText && !app) {
        // Runs without a display too: the frame is drawn off screen.
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
    ProgramFolder::Override(SUITE_GAMEDATA_DIR);
    BenchHost host;
    SetSceneHost(&host);
    SinkWindow window;
    ResetEngineState();
    theDisplayState.ApplyDisplayMode(0);
    theEngine.gameViewWindow = &window;
    theEngine.screen = new DDrawScreen;
    if (qtText)
        theEngine.screen->SetCanvasFactory(QtOverlayCanvas::Factory());
    else
        theEngine.screen->SetCanvasFactory([](uint32_t*, int32_t, int32_t, int32_t) -> std::unique_ptr<OverlayCanvas> {
            return std::make_unique<NullCanvas>();
        });
    theEngine.screen->Init();
    theEngine.LabelFont = new CanvasFont("SimSun", 12, false);
    theEngine.LabelFontBold = new CanvasFont("SimSun", 12, true);
    theEngine.objectLayer = new ObjectLayer;
    auto* map = new Map;
    theEngine.map = map;
    map->EnterScene("扬州大街", "扬州大街");
    while (map->RenderBackgroundSlice()) {
    }
    map->MatchExits();
    std::srand(3);
    const char* names[] = {"店小二", "说书先生", "卖花姑娘", "武当弟子", "乞丐", "镖师"};
    for (int id = 1; id <= 31; ++id) {
        host.names[id] = std::string(names[id % 6]) + std::to_string(id);
        ActorManager::Current()->AddNpc(id);
    }
    ActorManager::Current()->SetMainCharacter(31, 512, 312);
    map->FollowAvatar();
    // People in view around the avatar.
    int i = 0;
    for (const auto& a : ActorManager::Current()->Actors())
        if (a->kind != Actor::kAvatar) {
            a->x = 360 + (i % 6) * 60;
            a->y = 200 + (i / 6) * 50;
            ++i;
        }
    SessionStarted = AppActive = 1;
    uint32_t now = 100000;
    SetFrameClock([&] { return now; });
    map->bannerExpiry = 0;
    map->scanlineFrames = 0;
    for (auto _ : state) {
        now += 16;
        RenderFrame();
    }
    ReleaseEngine();
    ResetEngineState();
    SetFrameClock(nullptr);
    SetSceneHost(nullptr);
    SessionStarted = AppActive = 0;
    ProgramFolder::Override({});
}

BENCHMARK(PathSerpentine)->Unit(benchmark::kMicrosecond);
BENCHMARK(PathUnreachable)->Unit(benchmark::kMicrosecond);
BENCHMARK(PathOpen)->Unit(benchmark::kMicrosecond);
// Argument 0: overlay text measured and drawn by nobody; 1: by the Qt canvas.
BENCHMARK(SceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
