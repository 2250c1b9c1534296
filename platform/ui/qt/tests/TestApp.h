#pragma once
// One application object for a test program (Qt allows only one) and a
// bounded spin of its event loop.
#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace platform {

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "suite-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics may already be gone.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs the event loop until done() holds or the limit passes; returns done().
inline bool SpinUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace platform
