/*
 * Drives the game view frame by frame. RenderIfDue checks the time, and RenderFrame steps the
 * animation clock, picks the map or fight scene and builds a key from what shapes the picture. If
 * the key matches the last one, drawing is skipped; otherwise the frame is cleared, locked, drawn,
 * released and presented in that order under RenderLock. The functions share the clock,
 * theFrameCounters and theEngine, whose owned objects ReleaseEngine frees.
 */
#include "kestrin/view/FrameDriver.h"

#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/DepthCells.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/EngineObject.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameKey.h"
#include "kestrin/view/OverlayCanvas.h"
#include "kestrin/view/PackEntry.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/SceneView.h"
#include "kestrin/view/XBitmap.h"

#include <chrono>
#include <cstdio>

namespace kestrin {

FrameHooks theFrameHooks;

namespace {
std::function<uint32_t()>& Clock()
{
    static std::function<uint32_t()> clock;
    return clock;
}

// Null is allowed, and clearing the pointer keeps a second ReleaseEngine from deleting twice.
template <typename T>
void DeleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}
} // namespace

// Without an installed clock this counts from the first call. The 32-bit value wraps after about
// 49 days, so callers compare differences.
uint32_t FrameClockNow()
{
    if (auto& clock = Clock())
        return clock();
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void SetFrameClock(std::function<uint32_t()> clock)
{
    Clock() = std::move(clock);
}

void RenderFrame()
{
    if (!SessionStarted && !PreLoginRender)
        return;
    EngineState& e = theEngine;
    const uint32_t now = FrameClockNow();
    LastFrameTime = now;
    // The signed difference survives a wrap and ignores a clock that went back. A frame adds one
    // step at most: 4 ms and 400 ms both move the clock by 1.
    if (static_cast<int32_t>(now - theFrameCounters.lastClockStep) > 3) {
        theFrameCounters.lastClockStep = now;
        ++e.AnimationClock;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(RenderLock);
        DDrawScreen* screen = e.screen;
        if (!screen)
            return;
        SceneView* scene = nullptr;
        // Any other FightMode gives no scene; the key is then unknown and the frame is drawn
        // without one.
        if (e.InWorld)
            scene = e.FightMode == 0 ? e.map : e.FightMode == 1 ? e.fightScene : nullptr;
        FrameKey key;
        bool known = scene && scene->PrepareFrame(key);
        // The frame-rate text and the mini map are not in the key: with them, draw.
        known = known && !e.ShowFps && !theFrameHooks.miniMapDraw && !theDisplayState.imagesHidden;
        const bool mapWndOpen = theFrameHooks.isMapWndOpen && theFrameHooks.isMapWndOpen();
        // Adds what affects the shown picture beyond the scene's own key. Closing the map window
        // changes the key, so the frame held back from Present below gets drawn again and shown.
        if (known)
            key.Add(scene)
                .Add(int64_t{e.FightMode})
                .Add(int64_t{screen->DisplayWidth()})
                .Add(int64_t{screen->DisplayHeight()})
                .Add(screen->SurfaceGeneration())
                .Add(int64_t{theDisplayState.displayMode})
                .Add(static_cast<const void*>(e.gameViewWindow))
                .Add(int64_t{mapWndOpen});
        FrameCounters& c = theFrameCounters;
        const bool again = known && c.lastKeyValid && c.lastKey == key.Value() && !c.redrawWanted;
        if (again) {
            // What the window shows already: the scene still advances, unseen.
            DrawFps(nullptr);
            ++c.framesSkipped;
            scene->FinishFrame();
        } else {
            // An unknown key is stored but marked invalid, so the next frame cannot match it.
            c.lastKey = key.Value();
            c.lastKeyValid = known;
            c.redrawWanted = false;
            screen->Clear(DDrawScreen::kOverlayKey);
            if (!theDisplayState.imagesHidden) {
                uint32_t* view = nullptr;
                int32_t pitch = 0;
                if (!screen->LockBackBuffer(view, pitch) || !view)
                    return;
                OverlayCanvas* canvas = nullptr;
                if (!screen->GetOverlayDC(canvas)) {
                    screen->UnlockBackBuffer();
                    return;
                }
                DrawFps(canvas);
                ++c.framesDrawn;
                if (!e.InWorld) {
                    if (e.splash && e.splash->Pixels())
                        e.splash->BlitToView(0, 0, view, pitch);
                } else {
                    if (scene)
                        scene->DrawPrepared(view, pitch, canvas);
                    if (theFrameHooks.miniMapDraw)
                        theFrameHooks.miniMapDraw(canvas);
                }
                // Destroys the canvas before Present reads the overlay.
                screen->ReleaseOverlayDC(canvas);
                screen->UnlockBackBuffer();
                if (!mapWndOpen)
                    screen->Present();
            }
            if (scene)
                scene->FinishFrame();
        }
    }
    // The exit chosen while drawing is sent only now, outside the lock.
    if (e.map)
        e.map->AfterFrame();
}

void RedrawScene()
{
    theFrameCounters.redrawWanted = true;
}

void RenderIfDue(uint32_t ms)
{
    if (!AppActive || (!SessionStarted && !PreLoginRender))
        return;
    // Unsigned subtraction gives the right elapsed time even across a wrap of the clock.
    if (ms == 0 || FrameClockNow() - LastFrameTime >= ms)
        RenderFrame();
}

// The rate is renewed once more than a second has passed: 120 frames in 2 seconds give 60. A null
// canvas only counts, which is how skipped frames enter the rate.
float DrawFps(OverlayCanvas* canvas)
{
    FrameCounters& c = theFrameCounters;
    ++c.frameCount;
    const float t = static_cast<float>(FrameClockNow()) * 0.001f;
    if (t - c.lastMeasureSeconds > 1.0f) {
        c.lastRate = static_cast<float>(c.frameCount) / (t - c.lastMeasureSeconds);
        c.frameCount = 0;
        c.lastMeasureSeconds = t;
    }
    if (theEngine.ShowFps && canvas) {
        char text[64];
        // Two digits for the hundredths, so 60.05 reads 60.05 and not 60.5.
        std::snprintf(text, sizeof text, "fps %d.%02d", static_cast<int>(c.lastRate),
                      static_cast<int>(c.lastRate * 100.0f) % 100);
        canvas->TextOut(5, 5, text);
    }
    return c.lastRate;
}

void ReleaseEngine()
{
    EngineState& e = theEngine;
    DeleteAndClear(e.LabelFont);
    DeleteAndClear(e.LabelFontBold);
    DeleteAndClear(e.splash);
    DeleteAndClear(e.map);
    // The map deleted these with itself.
    e.modelSet = nullptr;
    // Only cleared, since deleting these here would free them a second time; mainCharacter below
    // went with the actor manager.
    e.actorManager = nullptr;
    e.mapPicture = nullptr;
    DeleteAndClear(e.depthGrid);
    DeleteAndClear(e.obstacleGrid);
    e.mainCharacter = nullptr;
    DeleteAndClear(e.fightScene);
    DeleteAndClear(e.magicTable);
    DeleteAndClear(e.objectLayer);
    DeleteAndClear(e.screen);
    // Taken by reference, so the list's own entries are set to null.
    for (PackEntry*& p : e.packIndex)
        DeleteAndClear(p);
    e.packIndex.clear();
}

}  // namespace kestrin
