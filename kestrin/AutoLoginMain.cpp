// kestrin-autologin: runs the client with the login dialog filled in, for
// the demo without a display and for measuring an idle client.
//   kestrin-autologin --account A --password P [--login-shot F.png]
//       [--main-shot F.png] [--hold-ms N] [--measure]
// The program folder is DUSKVALE_HOME (or the program's own), the site
// DUSKVALE_SITE, as for kestrin itself.
#include "kestrin/shell/ClientApp.h"
#include "kestrin/shell/LoginDlg.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "platform/text/NumericLocale.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace kestrin {
using namespace ::platform;

namespace {

// Adds user and system time for the whole process, all threads included. The figure counts from
// process start, so a stretch of time is measured as the difference of two calls.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

}  // namespace kestrin

using namespace kestrin;

int main(int argc, char** argv)
{
    // Without this, writing to a connection the peer has closed would end the process; now the
    // write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    // On Unix the QApplication constructor takes over the environment's locale, so this has to
    // come after it.
    NumericLocale::UseClassic();
    std::string account, password, loginShot, mainShot;
    int holdMs = 3000;
    bool measure = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i onto it, so the loop does not read the value as an
        // option. An option given last ends the program with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--account") account = value();
        else if (a == "--password") password = value();
        else if (a == "--login-shot") loginShot = value();
        else if (a == "--main-shot") mainShot = value();
        else if (a == "--hold-ms") holdMs = std::stoi(value());
        else if (a == "--measure") measure = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    ClientApp::Options options;
    // The lambda refers to main's own strings, which are declared before the client and so outlive
    // it.
    options.runLogin = [&](LoginDlg& dlg) {
        dlg.show();
        // findChild searches by object name and gives null on no match, so these three names must
        // stay in step with the dialog's.
        dlg.findChild<QLineEdit*>("account")->setText(QString::fromStdString(account));
        dlg.findChild<QLineEdit*>("password")->setText(QString::fromStdString(password));
        // Lets the pending show and layout events run before the dialog's picture is taken.
        QApplication::processEvents();
        if (!loginShot.empty() && !dlg.grab().save(QString::fromStdString(loginShot)))
            std::fprintf(stderr, "cannot write %s\n", loginShot.c_str());
        // click() runs directly connected slots before it returns, so result() is read after them.
        dlg.findChild<QPushButton*>("loginButton")->click();
        return dlg.result();
    };
    ClientApp client(options);
    if (!client.InitInstance(QCoreApplication::arguments().mid(1))) {
        client.ExitInstance();
        return 1;
    }
    // Idle from here on: nothing is typed; only frames and the timers run.
    double cpuStart = 0;
    auto wallStart = std::chrono::steady_clock::now();
    int64_t presentsStart = 0, drawnStart = 0;
    const auto presents = [] { return theEngine.screen ? theEngine.screen->PresentCount() : 0; };
    // Start-up work is kept out of the measurement: with --measure and --hold-ms 5000, counting
    // starts at 1000 ms and the program quits at 6000 ms.
    const int settleMs = measure ? 1000 : 0;
    QTimer::singleShot(settleMs, [&] {
        cpuStart = CpuSeconds();
        wallStart = std::chrono::steady_clock::now();
        presentsStart = presents();
        drawnStart = theFrameCounters.framesDrawn;
    });
    QTimer::singleShot(settleMs + holdMs, [&] {
        if (!mainShot.empty() && client.Main() && !client.Main()->grab().save(QString::fromStdString(mainShot)))
            std::fprintf(stderr, "cannot write %s\n", mainShot.c_str());
        if (measure) {
            // The real elapsed time is the divisor, so a timer that fires late does not distort
            // the rates. For example, 0.15 CPU seconds over 3.0 s prints as 5.0 %.
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            const double cpu = CpuSeconds() - cpuStart;
            std::printf("idle client: %.1f s, %.1f frames a second, %.1f drawn, %.1f presented, CPU %.1f %% of one core\n",
                        wall, theFrameCounters.lastRate,
                        static_cast<double>(theFrameCounters.framesDrawn - drawnStart) / wall,
                        static_cast<double>(presents() - presentsStart) / wall, 100.0 * cpu / wall);
        }
        QCoreApplication::exit(0);
    });
    const int code = QCoreApplication::exec();
    client.ExitInstance();
    return code;
}
