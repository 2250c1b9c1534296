// duskvale-testserver: the stand-in game server (and optionally a SOCKS5
// stand-in) for the demo and for trying the clients by hand.
#include "testserver/HttpStandIn.h"
#include "platform/text/TextCodec.h"
#include "testserver/RegistrationStandIn.h"
#include "testserver/Socks5Proxy.h"
#include "testserver/TestServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace testserver {
using namespace ::platform;

namespace {

// Printed for --help, which ends with 0, and after an unknown option, which ends with 2.
void Usage()
{
    std::puts(
        "usage: duskvale-testserver [options]\n"
        "  --port N               game server port (default 0: a free port)\n"
        "  --scenario FILE        scenario every connection plays\n"
        "  --world FILE           world file (same format; walks from its first room)\n"
        "  --graphic              graphic-line scrambling instead of standard\n"
        "  --log FILE             append the log to FILE\n"
        "  --quiet                do not print the log\n"
        "  --socks5 PORT          also run a SOCKS5 stand-in (0: a free port)\n"
        "  --socks5-user U --socks5-password P   ask for this user and password\n"
        "  --socks5-refuse        refuse every method\n"
        "  --socks5-reply CODE    answer CONNECT with this code (1-255)\n"
        "  --socks5-shape S       whole|short|split|silent\n"
        "  --socks5-stage S       method|auth|connect: which reply takes the shape\n"
        "  --http PORT            also run an HTTP stand-in serving the server list (0: a free port)\n"
        "  --http-file FILE       the body it serves (default: a list naming this game server)\n"
        "  --http-fixture NAME    good|missing|oversized|slow|malformed|html|\n"
        "                         file-image|endless\n"
        "  --register PORT        also run a registration stand-in (0: a free port)\n"
        "  --register-reply TEXT  its answer (UTF-8; default: a welcome)");
}

// Reads the whole text as a decimal number from 0 to 65535 and writes out only on success. strtol
// stops at the first character it can't use, so "80x" leaves end on the x and fails; an empty text
// is caught by the first test.
bool ParsePort(const char* text, int& out)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0 || v > 65535)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

}  // namespace testserver

using namespace testserver;

int main(int argc, char** argv)
{
    TestServer::Options options;
    Socks5Proxy::Options proxy;
    std::string scenario;
    bool quiet = false;
    // -1 means not asked for; 0 can't say that, as it asks for a free port.
    int socksPort = -1;
    int httpPort = -1;
    HttpStandIn::Options http;
    // Set once an option has chosen the response, so that the default list, which can be built
    // only when the game port is known, doesn't replace it.
    bool httpBodyGiven = false;
    RegistrationStandIn::Options registration;
    // This literal is GBK at run time, while a --register-reply text is taken as UTF-8, so the
    // default is converted to match.
    registration.replyPieces = {TextCodec::GbkToUtf8("注册成功，欢迎来到江湖！")};
    int registerPort = -1;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop doesn't see it as an option.
        // Whatever comes next is taken: "--log --quiet" logs to a file named --quiet and still
        // prints the log.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        int n = 0;
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a == "--port") {
            // The comma drops the count fprintf returns, so main returns 2.
            if (!ParsePort(value(), n))
                return std::fprintf(stderr, "bad port\n"), 2;
            options.port = static_cast<uint16_t>(n);
        } else if (a == "--scenario" || a == "--world") {
            // Both options fill the same variable, so the last one given wins.
            scenario = value();
        } else if (a == "--graphic") {
            options.graphic = true;
        } else if (a == "--log") {
            options.logFile = value();
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--socks5") {
            if (!ParsePort(value(), socksPort))
                return std::fprintf(stderr, "bad port\n"), 2;
        } else if (a == "--socks5-user") {
            proxy.user = value();
            proxy.method = Socks5Proxy::Method::Password;
        } else if (a == "--socks5-password") {
            proxy.password = value();
            proxy.method = Socks5Proxy::Method::Password;
        } else if (a == "--socks5-refuse") {
            // The method follows the order of the options: the last of --socks5-user,
            // --socks5-password and --socks5-refuse decides.
            proxy.method = Socks5Proxy::Method::Refuse;
        } else if (a == "--socks5-reply") {
            // ParsePort serves as a plain number parser here; the narrower range makes the cast to
            // one byte exact and turns down 0, the SOCKS5 code for success.
            if (!ParsePort(value(), n) || n < 1 || n > 255)
                return std::fprintf(stderr, "bad reply code\n"), 2;
            proxy.replyCode = static_cast<uint8_t>(n);
        } else if (a == "--socks5-shape") {
            std::string s = value();
            if (s == "whole") proxy.shape = Socks5Proxy::Shape::Whole;
            else if (s == "short") proxy.shape = Socks5Proxy::Shape::Short;
            else if (s == "split") proxy.shape = Socks5Proxy::Shape::Split;
            else if (s == "silent") proxy.shape = Socks5Proxy::Shape::Silent;
            else return std::fprintf(stderr, "bad shape %s\n", s.c_str()), 2;
        } else if (a == "--socks5-stage") {
            std::string s = value();
            if (s == "method") proxy.shapeStage = Socks5Proxy::Stage::Method;
            else if (s == "auth") proxy.shapeStage = Socks5Proxy::Stage::Auth;
            else if (s == "connect") proxy.shapeStage = Socks5Proxy::Stage::Connect;
            else return std::fprintf(stderr, "bad stage %s\n", s.c_str()), 2;
        } else if (a == "--http") {
            if (!ParsePort(value(), httpPort))
                return std::fprintf(stderr, "bad port\n"), 2;
        } else if (a == "--http-fixture") {
            std::string s = value();
            if (!HttpStandIn::Fixture(s, http.response))
                return std::fprintf(stderr, "unknown fixture %s\n", s.c_str()), 2;
            httpBodyGiven = true;
        } else if (a == "--http-file") {
            const char* path = value();
            std::FILE* f = std::fopen(path, "rb");
            if (!f)
                return std::fprintf(stderr, "cannot read %s\n", path), 2;
            // Starts from a fresh response, so nothing of an earlier --http-fixture is left and
            // the file's bytes are appended to a new body.
            http.response = HttpStandIn::Response{};
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                http.response.body.append(buf, n);
            std::fclose(f);
            httpBodyGiven = true;
        } else if (a == "--register") {
            if (!ParsePort(value(), registerPort))
                return std::fprintf(stderr, "bad port\n"), 2;
        } else if (a == "--register-reply") {
            registration.replyPieces = {value()};
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    options.logToStdout = !quiet;
    proxy.logToStdout = !quiet;
    proxy.logFile = options.logFile;
    http.logToStdout = !quiet;
    http.logFile = options.logFile;

    // Signals are taken by sigwait below, not by the server threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the mask of the thread that creates it, so this must come before any
    // server starts; otherwise a server thread could take the signal and its default action would
    // end the process without Stop. A signal that arrives during start-up stays pending until
    // sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TestServer server(options);
    std::string error;
    // Loaded before Start, so even the first connection finds its scenario.
    if (!scenario.empty() && !server.LoadScenarioFile(scenario, &error)) {
        std::fprintf(stderr, "%s: %s\n", scenario.c_str(), error.c_str());
        return 1;
    }
    if (!server.Start(&error)) {
        std::fprintf(stderr, "cannot start: %s\n", error.c_str());
        return 1;
    }
    // ExecutableTest.cpp finds the ports by the wording of this line and its counterparts below,
    // so a change here needs one there.
    std::printf("duskvale-testserver: game server on 127.0.0.1:%u\n", server.Port());
    std::unique_ptr<Socks5Proxy> socks;
    if (socksPort >= 0) {
        proxy.port = static_cast<uint16_t>(socksPort);
        socks = std::make_unique<Socks5Proxy>(proxy);
        if (!socks->Start(&error)) {
            std::fprintf(stderr, "cannot start the SOCKS5 stand-in: %s\n", error.c_str());
            return 1;
        }
        std::printf("duskvale-testserver: socks5 on 127.0.0.1:%u\n", socks->Port());
    }
    std::unique_ptr<HttpStandIn> web;
    if (httpPort >= 0) {
        http.port = static_cast<uint16_t>(httpPort);
        // By default the list names this game server.
        if (!httpBodyGiven) {
            // Port() gives the port really bound, so the list is right for --port 0 too. It goes
            // in twice: port 4000 gives ":4000:4000:" after the host.
            const std::string port = std::to_string(server.Port());
            http.response.body = "127.0.0.1:" + port + ":" + port + ":Duskvale \xD1\xDD\xCA\xBE\xB7\xFE\r\n";
        }
        web = std::make_unique<HttpStandIn>(http);
        if (!web->Start(&error)) {
            std::fprintf(stderr, "cannot start the HTTP stand-in: %s\n", error.c_str());
            return 1;
        }
        std::printf("duskvale-testserver: http on 127.0.0.1:%u\n", web->Port());
    }
    std::unique_ptr<RegistrationStandIn> registrar;
    if (registerPort >= 0) {
        registration.port = static_cast<uint16_t>(registerPort);
        registration.logToStdout = !quiet;
        registration.logFile = options.logFile;
        registrar = std::make_unique<RegistrationStandIn>(registration);
        if (!registrar->Start(&error)) {
            std::fprintf(stderr, "cannot start the registration stand-in: %s\n", error.c_str());
            return 1;
        }
        std::printf("duskvale-testserver: registration on 127.0.0.1:%u\n", registrar->Port());
    }
    // On a pipe stdout is buffered in blocks, so without this a program waiting for the port lines
    // might see none while main sleeps in sigwait.
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (web)
        web->Stop();
    if (registrar)
        registrar->Stop();
    if (socks)
        socks->Stop();
    server.Stop();
    // A scenario that did not do all it says fails the run, not only its log.
    return server.Failures().empty() ? 0 : 1;
}
