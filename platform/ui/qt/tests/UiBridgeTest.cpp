/*
 * Checks how UiBridge carries a call from a worker to the UI thread and what becomes of it at
 * shutdown. The test's main thread plays the UI thread, so a worker's call is served only while
 * that thread processes events. Variables written in the call are read after Call returns, or
 * after the worker's future is ready.
 */
#include "platform/ui/qt/UiBridge.h"

#include "platform/ui/qt/tests/TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace platform {

namespace {

// Processes events while polling the future. Blocking on the future instead would hang, as the
// worker is waiting for this very thread. The last check counts a result that arrives just at the
// limit.
template <class Future>
bool SpinUntilReady(Future& future, int limitMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}

} // namespace

TEST(UiBridge, AWorkerCallRunsOnTheUiThreadAndWaitsForIt)
{
    TestApp();
    QObject context;
    UiBridge bridge(&context);
    QThread* uiThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    int value = 0;
    auto worker = std::async(std::launch::async, [&] {
        const bool ran = bridge.Call([&] {
            ranOn = QThread::currentThread();
            value = 42;
        });
        // The effect is there as soon as Call returns.
        return ran && value == 42;
    });
    ASSERT_TRUE(SpinUntilReady(worker));
    EXPECT_TRUE(worker.get());
    EXPECT_EQ(ranOn, uiThread);
}

TEST(UiBridge, OnTheUiThreadTheCallRunsAtOnce)
{
    TestApp();
    QObject context;
    UiBridge bridge(&context);
    bool ran = false;
    EXPECT_TRUE(bridge.Call([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST(UiBridge, ShutdownReleasesAWaitingCallerAndRefusesNewCalls)
{
    TestApp();
    QObject context;
    UiBridge bridge(&context);
    std::atomic<bool> ran{false};
    std::promise<void> entered;
    auto worker = std::async(std::launch::async, [&] {
        entered.set_value();
        return bridge.Call([&] { ran = true; });
    });
    // The worker has started but may not have reached Call yet. Either way Call must return false:
    // no events are processed before shutdown begins, so the function cannot have run.
    entered.get_future().wait();
    bridge.BeginShutdown();
    // No events are processed here, so the release has to come from BeginShutdown itself.
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_FALSE(worker.get());
    // Gives a call left in the event queue its chance to run late, which it must not.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(bridge.Call([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(UiBridge, ACallAlreadyRunningWhenShutdownBeginsIsWaitedFor)
{
    TestApp();
    QObject context;
    UiBridge bridge(&context);
    int value = 0;
    auto worker = std::async(std::launch::async, [&] {
        const bool ran = bridge.Call([&] {
            // The window starts closing while it serves this call.
            bridge.BeginShutdown();
            value = 7;
        });
        // Shutdown refuses calls that have not begun; one already running finishes and still
        // reports true.
        return ran && value == 7;
    });
    ASSERT_TRUE(SpinUntilReady(worker));
    EXPECT_TRUE(worker.get());
}

}  // namespace platform
