// One game-view frame: clear, a full-view background blit, 100 colour-keyed sprites,
// and the present scaled to 1270x1040, through the real frame driver.
#include "kestrin/view/AnimateSprite.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/view/NullCanvas.h"
#include "kestrin/state/ProgramFlags.h"
#include "platform/fs/ProgramFolder.h"
#include "kestrin/view/SceneView.h"
#include "kestrin/view/ViewWindow.h"
#include "kestrin/view/XBitmap.h"
#include "tools/PixelImage.h"
#include "tools/PngWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace platform;

using namespace kestrin;

namespace {

struct SinkWindow : ViewWindow {
    int DisplayDepth() const override { return 32; }
    // No window is drawn; handing the pointer to DoNotOptimize keeps the compiler from treating
    // the finished frame as unused.
    void ShowFrame(const uint32_t* pixels, int, int, int) override { benchmark::DoNotOptimize(pixels); }
    void EndProgram(const std::string&, int) override {}
};

struct BenchScene : SceneView {
    XBitmap background;
    AnimateSprite sprite;
    void Draw(uint32_t* view, int pitch, OverlayCanvas*) override
    {
        background.BlitRectToView(0, 0, 100, 60, 384, 320, view, pitch);
        // The positions are fixed by i, so each frame does the same work. x runs from -20 to 379
        // and y from -20 to 319, and negative starts put part of a sprite outside the view: i = 0
        // lands at (-20, -20), i = 1 at (17, 33).
        for (int i = 0; i < 100; ++i)
            sprite.DrawFrame(i % sprite.FrameCount(), (i * 37) % 400 - 20, (i * 53) % 340 - 20, view, pitch);
    }
};

// The benchmark library may call this several times per argument while it settles the iteration
// count, so each call builds its own files and engine state and the timing loop holds nothing but
// RenderFrame.
void FrameBench(benchmark::State& state)
{
    // mkdtemp replaces the six X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/framebenchXXXXXX";
    std::string root = ::mkdtemp(tmpl);
    ProgramFolder::Override(root);
    // 4 frames of 48x64: a body with the key colour around it.
    const int fw = 48, fh = 64, frames = 4;
    std::vector<uint32_t> px(static_cast<std::size_t>(fw * frames * fh));
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw * frames; ++x) {
            // cx and cy are measured from the centre of the frame. The ellipse 4*cx*cx + 2*cy*cy <
            // 1500 reaches 19 pixels sideways and 27 up or down, which leaves a key-coloured
            // margin inside 48x64. Adding x, at most 191, raises the low byte from 0x20 to 0xDF at
            // most, so it doesn't carry into the next channel.
            int cx = x % fw - fw / 2, cy = y - fh / 2;
            px[static_cast<std::size_t>(y * fw * frames + x)] =
                cx * cx * 4 + cy * cy * 2 < 1500 && (x % fw || y) ? 0xFF804020u + uint32_t(x) : 0xFFFF00FF;
        }
    PixelImage sheet(fw * frames, fh);
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw * frames; ++x)
            sheet.Set(x, y, px[static_cast<std::size_t>(y * fw * frames + x)]);
    std::vector<uint8_t> png;
    PngWriter::Encode(sheet, PngWriter::Format::Rgb, png);
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before Load reads it.
    std::ofstream(root + "/s.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                          static_cast<std::streamsize>(png.size()));
    // Eight bytes in host byte order: the frame count 4 at offset 0, the width 48 at offset 4 and
    // the height 64 at offset 6.
    uint8_t header[8];
    int32_t n = frames;
    uint16_t w = fw, h = fh;
    std::memcpy(header, &n, 4);
    std::memcpy(header + 4, &w, 2);
    std::memcpy(header + 6, &h, 2);
    std::ofstream(root + "/s.ini", std::ios::binary).write(reinterpret_cast<const char*>(header), 8);

    auto* scene = new BenchScene;
    scene->background.Create(1000, 800);
    // The product wraps at 32 bits and its upper 24 bits become the colour, under a full top byte:
    // i = 1 gives 0x9E3779B1, hence the pixel 0xFF9E3779.
    for (int i = 0; i < scene->background.PixelCount(); ++i)
        scene->background.Pixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    if (!scene->sprite.Load("s.ini")) {
        state.SkipWithError("sprite did not load");
        return;
    }

    SinkWindow window;
    ResetEngineState();
    theDisplayState.ApplyDisplayMode(static_cast<int>(state.range(0)));
    // Assigned after ApplyDisplayMode, so both modes present at the same size.
    theDisplayState.viewWidth = 1270;
    theDisplayState.viewHeight = 1040;
    theEngine.gameViewWindow = &window;
    theEngine.screen = new DDrawScreen;
    theEngine.screen->SetCanvasFactory([](uint32_t*, int32_t, int32_t, int32_t) -> std::unique_ptr<OverlayCanvas> {
        return std::make_unique<NullCanvas>();
    });
    theEngine.screen->Init();
    theEngine.map = scene;
    theEngine.InWorld = 1;
    SessionStarted = 1;
    for (auto _ : state)
        RenderFrame();
    // The engine is released and the folder override cleared before the files go, so the next call
    // starts from its own folder.
    ReleaseEngine();
    SessionStarted = 0;
    ProgramFolder::Override({});
    std::filesystem::remove_all(root);
}

// Argument: the display mode; 0 scales to the nearest pixel, 3 (free size) filters.
BENCHMARK(FrameBench)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
