// pellor-screenshot: runs Pellor's console with a login profile for a while
// and saves a picture of the window, for people to look at.
//   pellor-screenshot <profile> <out.png> [milliseconds, default 3000]
#include "pellor/console/ConsoleDlg.h"
#include "pellor/console/TextClientApp.h"
#include "platform/text/NumericLocale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace platform;

using namespace pellor;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: pellor-screenshot <profile> <out.png> [milliseconds]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    NumericLocale::UseClassic();
    const std::string out = argv[2];
    const int waitMs = argc > 3 ? std::atoi(argv[3]) : 3000;
    bool saved = false;
    TextClientApp client;
    client.SetDialogRunner([&](ConsoleDlg& dialog) {
        dialog.show();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        saved = dialog.grab().save(QString::fromStdString(out), "PNG");
        dialog.accept();
        return 1;
    });
    client.InitInstance({argv[1]});
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", out.c_str());
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}
