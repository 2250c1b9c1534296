// The automatic walk's route search over the large generated world
// (4,096 rooms, corner to corner), and the map window's redraw of that world.
#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/walk/qt/MapWnd.h"
#include "kestrin/walk/qt/WalkBinding.h"
#include "kestrin/walk/RoomTable.h"
#include "platform/fs/ProgramFolder.h"
#include "tools/WalkDataGenerator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>

using namespace platform;

using namespace kestrin;

namespace {

// Both benchmarks read one generated world folder and do their loading before the timed loop, so
// only the search or the drawing is measured. The route benchmark asks a room table for the same
// route again and again. The redraw benchmark ties a map window to a walk binding and renders it
// into an image. The program has its own main because the widgets need a QApplication to exist
// before any benchmark runs.
const std::string kLarge = std::string(SUITE_WALKDATA_DIR) + "/large";

void RouteSearch(benchmark::State& state)
{
    RoomTable rooms;
    // There is no return here: after SkipWithError the timed loop ends without running a pass.
    if (!rooms.LoadFile(kLarge + "/rooms.dat"))
        state.SkipWithError("no rooms.dat");
    const std::string from = WalkDataGenerator::LargeRoomName(0);
    const std::string to = WalkDataGenerator::LargeRoomName(64 * 64 - 1);
    for (auto _ : state) {
        auto route = rooms.FindRoute(from, to);
        benchmark::DoNotOptimize(route.data());
    }
}
BENCHMARK(RouteSearch)->Unit(benchmark::kMicrosecond);

void MapWindowRedraw(benchmark::State& state)
{
    ProgramFolder::Override(kLarge);
    GameConnection connection;
    WalkBinding walk(connection);
    walk.Path().SetCurrentRoom(WalkDataGenerator::LargeRoomName(10 * 64 + 10), "");
    // The view state is static and outlives each window, so it is reset to keep one run from
    // affecting the next.
    MapWnd::State() = MapWnd::ViewState{};
    MapWnd::State().view = static_cast<int>(state.range(0));
    QWidget parent;
    // The parent owns the window. It is declared after walk, so it destroys the window while the
    // binding still exists.
    MapWnd* map = new MapWnd(&parent, walk);
    map->resize(1099, 900);
    QImage target(map->size(), QImage::Format_RGB32);
    if (walk.Map().Count() == 0)
        state.SkipWithError("no webmap.json");
    for (auto _ : state) {
        // render draws straight into the image, so the window never has to be shown.
        map->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["shown"] = static_cast<double>(MapWnd::State().shown.size());
}
BENCHMARK(MapWindowRedraw)->Arg(0)->Arg(1)->ArgName("whole")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
