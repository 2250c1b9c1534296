#pragma once
// One application object for a test program; Qt allows only one.
#include <QApplication>

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "suite-test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}
