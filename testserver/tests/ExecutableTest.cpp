/*
 * Runs the built server program as a child process and judges it from outside, by its output, its
 * network replies and its exit status. Program starts the child with stdout and stderr on one
 * pipe; ReadUntil gathers the output, and Signal and Wait end the run. The tests that connect let
 * the system choose free ports, so they must first read the port lines, from which PortAfter takes
 * the numbers. The refusal cases need no signal, since the program has to end by itself.
 */
#include "testserver/tests/ClientSide.h"
#include "testserver/tests/LoopbackClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <csignal>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testserver {

namespace {

// The executable started with its output on a pipe.
class Program {
public:
    // Leaves pid_ at -1 when the pipe or the spawn fails, which Started() reports; check it before
    // using the other methods.
    explicit Program(std::vector<std::string> args)
    {
        args.insert(args.begin(), TESTSERVER_EXECUTABLE);
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change from here until the spawn.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The parent's copy of the write end is closed by now, so read reports the end of output
        // once the child is gone; with that copy open it never would.
        out_ = fds[0];
    }
    ~Program()
    {
        // Only a child not yet reaped is killed. Wait sets pid_ to -1, as the system may give a
        // reaped id to another process.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }

    // Output until the pattern matches (without one: until the program's
    // output ends), or 3 s pass.
    std::string ReadUntil(const std::regex* pattern)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // text_ keeps everything read since the start and is searched before polling, so a pattern
        // that matches earlier output returns at once.
        while (!(pattern && std::regex_search(text_, *pattern)) && std::chrono::steady_clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            // Each poll lasts at most 50 ms, so a silent program can't hold the loop past its
            // deadline. A closed pipe also makes poll return 1; read then gives 0 and ends the
            // loop.
            if (::poll(&p, 1, 50) != 1)
                continue;
            char buf[1024];
            ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0)
                break;
            text_.append(buf, static_cast<std::size_t>(n));
        }
        return text_;
    }

    // Exit status, or -1 when it has not ended within 3 s.
    int Wait()
    {
        // 300 tries 10 ms apart make the 3 s. The pipe isn't read meanwhile, so output still to
        // come must fit in its buffer or the child blocks.
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // Death by a signal gives 128 plus its number, 143 for SIGTERM, so it can't pass
                // for a clean exit with 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Needs a started child that Wait hasn't reaped: kill with -1 would signal every process the
    // user may signal.
    void Signal(int sig) { ::kill(pid_, sig); }
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string text_;
};

// Returns 0 when the text has no such line, which can't be mistaken for a bound port.
uint16_t PortAfter(const std::string& text, const std::string& what)
{
    std::smatch m;
    std::regex re(what + " on 127\\.0\\.0\\.1:(\\d+)");
    return std::regex_search(text, m, re) ? static_cast<uint16_t>(std::stoi(m[1])) : 0;
}

TEST(Executable, ServesTheWorldThroughItsProxyAndStopsOnSignal)
{
    Program p({"--world", TESTSERVER_DEMO_WORLD, "--socks5", "0"});
    ASSERT_TRUE(p.Started());
    // The line feed in the pattern makes sure all digits of the port have arrived. The game
    // server's line is printed earlier, so this one read brings both.
    std::regex ports("socks5 on 127\\.0\\.0\\.1:\\d+\\n");
    std::string out = p.ReadUntil(&ports);
    uint16_t game = PortAfter(out, "game server");
    uint16_t socks = PortAfter(out, "socks5");
    ASSERT_NE(game, 0) << out;
    ASSERT_NE(socks, 0) << out;

    LoopbackClient c(socks);
    // SOCKS5 CONNECT: version 5, command 1, a reserved 0, address type 1 for IPv4, the four
    // address bytes, then the port with its high byte first.
    const char connect[] = {5, 1, 0, 1, 127, 0, 0, 1, static_cast<char>(game >> 8), static_cast<char>(game & 0xFF)};
    // The greeting offers one method, 0 for no authentication. Its length is given because the
    // text holds a NUL, at which a plain literal would be cut.
    ASSERT_TRUE(c.Write(std::string("\x05\x01\x00", 3) + std::string(connect, sizeof connect)));
    // 2 bytes answer the greeting and 10 the CONNECT: 4 of header, 4 of address and 2 of port.
    ASSERT_EQ(c.Read(12).size(), 12u);
    auto key = ProtocolKey::Default().Standard();
    ASSERT_TRUE(c.Write(ClientSide::Scramble("login none TG2.08 guest pw  ", key, false) + "\n"));
    std::string record = c.ReadRecord();
    ASSERT_FALSE(record.empty());
    // The TAB that ends the record is cut off, then a second Scramble restores the text.
    EXPECT_EQ(ClientSide::Scramble(record.substr(0, record.size() - 1), key, false).rfind("&C=10&", 0), 0u);
    std::regex login("#1 < login none TG2\\.08 guest \\*\\*\\*");
    out = p.ReadUntil(&login);
    EXPECT_NE(out.find("#1 < login none TG2.08 guest ***"), std::string::npos) << out;

    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0);
}

TEST(Executable, AnswersARegistrationAndLogsItWithoutThePassword)
{
    Program p({"--register", "0", "--register-reply", "ok!"});
    ASSERT_TRUE(p.Started());
    std::regex port("registration on 127\\.0\\.0\\.1:\\d+\\n");
    const uint16_t registration = PortAfter(p.ReadUntil(&port), "registration");
    ASSERT_NE(registration, 0);
    LoopbackClient c(registration);
    std::string line;
    // Each character goes out with a NUL after it, so the 31 characters make the 62 bytes the log
    // line below reports.
    for (char ch : std::string("register ab pw9 x a@b.c 1 2 3 4"))
        line += std::string{ch, '\0'};
    ASSERT_TRUE(c.Write(line));
    std::string reply;
    c.ReadToEnd(reply, 3000);
    EXPECT_EQ(reply, "ok!");
    std::regex logged("registration received 62 bytes: register ab \\*\\*\\* x");
    const std::string out = p.ReadUntil(&logged);
    EXPECT_TRUE(std::regex_search(out, logged)) << out;
    // out holds all output since the start, so this covers every line so far, not only the matched
    // one.
    EXPECT_EQ(out.find("pw9"), std::string::npos) << out;
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0);
}

// The exit status after a stop tells whether every scenario did all it says;
// so does the log's last line.
TEST(Executable, ExitStatusTellsWhetherTheScenarioFailed)
{
    struct Case {
        const char* name;
        const char* scenario;
        const char* before; // what the log shows before the stop
        int status;
        const char* lastLine;
    };
    // The middle case fails by itself after 50 ms; the last pauses for 10 s, far longer than the
    // test waits, so only the stop can end it.
    const Case cases[] = {
        {"ranToItsEnd", "send &C=19&M=hi\n", "#1 > &C=19&M=hi\n", 0, "stopped; no scenario failed"},
        {"expectTimedOut", "timeout 50\nexpect ^never\n", "#1 line 2: no line matching", 1,
         "stopped; 1 scenario failure(s), the first: #1 line 2: no line matching '^never' within 50 ms"},
        {"cutShort", "pause 10000\n", "#1 connected\n", 1,
         "stopped; 1 scenario failure(s), the first: #1 line 1: the server stopped before the scenario's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + "testserver_exit_" + std::to_string(::getpid()) + ".txt";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program reads it.
        std::ofstream(path) << c.scenario;
        Program p({"--scenario", path});
        ASSERT_TRUE(p.Started());
        std::regex port("game server on 127\\.0\\.0\\.1:\\d+\\n");
        const uint16_t game = PortAfter(p.ReadUntil(&port), "game server");
        ASSERT_NE(game, 0);
        LoopbackClient client(game);
        std::regex before(c.before);
        // Signalling before the scenario has got this far could turn the first two cases into the
        // cut-short one.
        p.ReadUntil(&before);
        p.Signal(SIGTERM);
        EXPECT_EQ(p.Wait(), c.status);
        std::string out = p.ReadUntil(nullptr);
        std::remove(path.c_str());
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        // With the trailing line feeds gone, rfind finds the one before the last line; if there is
        // none, npos + 1 is 0 and the whole text is taken.
        const std::string last = out.substr(out.rfind('\n') + 1);
        EXPECT_NE(last.find(c.lastLine), std::string::npos) << out;
    }
}

// Status 2 stands for a fault in the options, 1 for a start that failed later.
struct BadStart {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
};

class ExecutableRefuses : public ::testing::TestWithParam<BadStart> {};

TEST_P(ExecutableRefuses, WithAMessage)
{
    Program p(GetParam().args);
    ASSERT_TRUE(p.Started());
    EXPECT_EQ(p.Wait(), GetParam().status);
    EXPECT_NE(p.ReadUntil(nullptr).find(GetParam().message), std::string::npos);
}

// The last argument makes each case's name part of its test name, so names may hold only letters,
// digits and underscores and must differ.
INSTANTIATE_TEST_SUITE_P(
    Options, ExecutableRefuses,
    ::testing::Values(BadStart{"UnknownOption", {"--colour"}, 2, "unknown option --colour"},
                      BadStart{"MissingValue", {"--port"}, 2, "--port needs a value"},
                      BadStart{"BadPort", {"--port", "70000"}, 2, "bad port"},
                      BadStart{"BadShape", {"--socks5-shape", "round"}, 2, "bad shape round"},
                      BadStart{"MissingScenario", {"--scenario", "/nonexistent/s.txt"}, 1, "cannot be read"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace testserver
