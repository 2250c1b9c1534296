// Kestrin, the graphical client: login dialog, then the main window.
#include "kestrin/shell/ClientApp.h"
#include "platform/text/NumericLocale.h"

#include <QApplication>

#include <csignal>

using namespace platform;

using namespace kestrin;

int main(int argc, char** argv)
{
    // A lost connection shows up as a failed send, never as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    NumericLocale::UseClassic();
    ClientApp client;
    return client.Run(QCoreApplication::arguments().mid(1));
}
