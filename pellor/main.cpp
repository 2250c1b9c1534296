// Pellor, the text client: started with the path of a login profile.
#include "pellor/console/TextClientApp.h"
#include "platform/text/NumericLocale.h"

#include <QApplication>

#include <csignal>
#include <string>
#include <vector>

using namespace platform;

using namespace pellor;

int main(int argc, char** argv)
{
    // A lost connection shows up as a failed send, never as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication app(argc, argv);
    NumericLocale::UseClassic();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    TextClientApp client;
    return client.InitInstance(arguments);
}
