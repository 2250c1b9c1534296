/*
 * Checks that PumpPaintMessages draws a frame that is due but leaves calls posted to the user
 * interface waiting for the normal event loop. A counter shows when the posted call runs, and a
 * clock set by hand decides when a frame is due.
 */
#include "kestrin/shell/ClientApp.h"
#include "platform/ui/qt/QtUiPoster.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/view/qt/FrameWidget.h"

#include <gtest/gtest.h>

#include <QTest>

namespace kestrin {
using namespace ::platform;

namespace {

// Paint requests and a due frame, but a queued record stays queued.
TEST(FramePacingTest, PumpPaintMessagesRunsNoQueuedCall)
{
    ShellApp();
    FrameWidget view;
    view.resize(384, 320);
    view.show();
    theEngine.gameViewWindow = &view;
    theEngine.screen = new DDrawScreen();
    ASSERT_TRUE(theEngine.screen->Init());
    uint32_t now = 100000;
    SetFrameClock([&] { return now; });
    AppActive = 1;
    PreLoginRender = 1;
    LastFrameTime = now - 50;

    // Declared before the poster that uses it, so it outlives the poster.
    QObject context;
    QtUiPoster poster(&context);
    int ran = 0;
    ASSERT_TRUE(poster.Post([&] { ++ran; }));
    view.update();
    PumpPaintMessages();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(LastFrameTime, now); // a frame was due after 40 ms and was drawn
    now += 10;
    PumpPaintMessages();
    EXPECT_EQ(LastFrameTime, now - 10); // not due yet
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
    poster.Shutdown();
    // After Shutdown a post is refused and reported as such, not silently dropped.
    EXPECT_FALSE(poster.Post([&] { ++ran; }));

    // The engine holds the screen and a pointer to the local widget; both go before the widget
    // does.
    ReleaseEngine();
    theEngine.gameViewWindow = nullptr;
    SetFrameClock(nullptr);
    AppActive = PreLoginRender = 0;
}

} // namespace

}  // namespace kestrin
