#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/IpcFolder.h"
#include "platform/profile/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

TEST(IpcMessage, FieldsSurviveTheFrame)
{
    const IpcMessage m = IpcMessage::Make(IpcMessage::kSelectTarget, std::string("a\0;b", 4), -7, INT64_MIN + 5);
    std::vector<uint8_t> frame = m.Encode();
    ASSERT_EQ(frame.size(), 4 + 16 + 4u);
    const auto back = IpcMessage::Decode(std::vector<uint8_t>(frame.begin() + 4, frame.end()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, m.type);
    EXPECT_EQ(back->wparam, -7);
    EXPECT_EQ(back->lparam, INT64_MIN + 5);
    EXPECT_EQ(back->text, m.text);
    EXPECT_FALSE(IpcMessage::Decode(std::vector<uint8_t>(15)));
    EXPECT_FALSE(IpcAnswer::Decode(std::vector<uint8_t>(7)));
}

TEST(IpcFolder, MadePrivateAndCheckedOnUse)
{
    TempFolder root;
    IpcFolder::OverrideRoot(root.Path());
    std::string error;
    const std::string path = IpcFolder::Ensure("copies", &error);
    ASSERT_EQ(path, root.File("copies")) << error;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(IpcFolder::Ensure("copies", &error), path);

    // A folder others may enter, or a link in its place, is not used.
    ASSERT_EQ(::mkdir(root.File("open").c_str(), 0755), 0);
    ::chmod(root.File("open").c_str(), 0755);
    EXPECT_EQ(IpcFolder::Ensure("open", &error), "");
    ASSERT_EQ(::symlink(path.c_str(), root.File("link").c_str()), 0);
    EXPECT_EQ(IpcFolder::Ensure("link", &error), "");
    IpcFolder::OverrideRoot("");
}

// A bare client socket connected to path, or -1.
int RawConnect(const std::string& path, bool nonBlocking = false)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A bare listening socket at path that nothing serves.
int RawListen(const std::string& path, int backlog)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The exit status of a child, or -1 when it has not ended within the limit
// (it is killed then). meanwhile runs between the looks, about every 10 ms.
int WaitForChild(pid_t child, std::chrono::milliseconds limit, const std::function<void()>& meanwhile = {})
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return -1;
        }
        if (meanwhile)
            meanwhile();
        else
            ::poll(nullptr, 0, 10);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sets or clears one environment variable and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Without a runtime folder the copies meet in the user's home, where no
// other user can make the folder first; never in a shared folder.
TEST(IpcFolder, TheRuntimeFolderElseTheHome)
{
    TempFolder runtime, home;
    struct Case {
        const char* runtime;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {runtime.Path().c_str(), runtime.File("copies")},
        {nullptr, home.File(".copies")},
        {"", home.File(".copies")},
        // A relative runtime folder would depend on the working folder.
        {"run", home.File(".copies")},
    };
    ScopedEnv homeEnv("HOME", home.Path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtime ? c.runtime : "(unset)");
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", c.runtime);
        std::string error;
        EXPECT_EQ(IpcFolder::Ensure("copies", &error), c.expected) << error;
        struct stat st {};
        ASSERT_EQ(::lstat(c.expected.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

class IpcPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = root.File("f");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    }
    TempFolder root;
    std::string folder;
};

TEST_F(IpcPair, AskingEachOtherInsideAnAnswerDoesNotDeadlock)
{
    IpcEndpoint a, b;
    std::vector<std::string> seen;
    ASSERT_TRUE(a.Open(folder, [&](const IpcMessage& m) {
        seen.push_back("a:" + m.text);
        return IpcAnswer{1, "from a"};
    }, nullptr));
    ASSERT_TRUE(b.Open(folder, [&](const IpcMessage& m) {
        seen.push_back("b:" + m.text);
        // b asks a back before it answers.
        const auto inner = IpcEndpoint::Send(a.Path(), IpcMessage::Make(IpcMessage::kQueryAccount, "back"), 3000);
        return IpcAnswer{inner ? inner->result + 1 : -1, inner ? inner->text : ""};
    }, nullptr));
    EXPECT_EQ(IpcEndpoint::List(folder), (std::vector<std::string>{std::min(a.Path(), b.Path()),
                                                                    std::max(a.Path(), b.Path())}));
    const auto answer = IpcEndpoint::Send(b.Path(), IpcMessage::Make(IpcMessage::kRemoteCommand, "go"), 3000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 2);
    EXPECT_EQ(answer->text, "from a");
    EXPECT_EQ(seen, (std::vector<std::string>{"b:go", "a:back"}));
    const std::string path = a.Path();
    a.Close();
    EXPECT_FALSE(IpcEndpoint::Send(path, IpcMessage::Make(IpcMessage::kQueryAccount, ""), 500));
    EXPECT_EQ(IpcEndpoint::List(folder), std::vector<std::string>{b.Path()});
}

// The user-id check driven with a forged id: the request is never handled.
TEST_F(IpcPair, APeerOfAnotherUserIsRefused)
{
    IpcEndpoint a;
    int handled = 0;
    ASSERT_TRUE(a.Open(folder, [&](const IpcMessage&) {
        ++handled;
        return IpcAnswer{1, ""};
    }, nullptr));
    a.SetPeerUid([](int, uid_t* uid) {
        *uid = ::getuid() + 1;
        return true;
    });
    EXPECT_FALSE(IpcEndpoint::Send(a.Path(), IpcMessage::Make(IpcMessage::kRemoteCommand, "/kill"), 2000));
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(a.Refused(), 1);
    // Unreadable credentials count as a stranger too.
    a.SetPeerUid([](int, uid_t*) { return false; });
    EXPECT_FALSE(IpcEndpoint::Send(a.Path(), IpcMessage::Make(IpcMessage::kQueryAccount, ""), 2000));
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(a.Refused(), 2);
    // The real check lets this user in.
    a.SetPeerUid(&IpcEndpoint::ReadPeerUid);
    EXPECT_TRUE(IpcEndpoint::Send(a.Path(), IpcMessage::Make(IpcMessage::kQueryAccount, ""), 2000));
    EXPECT_EQ(handled, 1);
}

TEST_F(IpcPair, ACopyThatNeverAnswersTimesOut)
{
    const std::string path = folder + "/mute.sock";
    const int fd = RawListen(path, 4);
    ASSERT_GE(fd, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(IpcEndpoint::Send(path, IpcMessage::Make(IpcMessage::kQueryAccount, ""), 300));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    ::close(fd);
}

// Ten peers that connect and say nothing and one that stops half-way
// through its request hold up neither the owner's loop nor a real request
// of another copy.
TEST_F(IpcPair, SilentAndHalfSentPeersDoNotHoldUpTheOwner)
{
    int toChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    // The other copy is a process of its own, forked before this one's
    // endpoint exists, so it shares none of it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(toChild[1]);
        std::string path;
        char c;
        pollfd p{toChild[0], POLLIN, 0};
        while (::poll(&p, 1, 3000) > 0 && ::read(toChild[0], &c, 1) == 1 && c != '\n')
            path += c;
        const auto answer = IpcEndpoint::Send(path, IpcMessage::Make(IpcMessage::kRemoteCommand, "real"), 3000);
        ::_exit(answer && answer->result == 7 && answer->text == "real" ? 0 : 1);
    }
    ::close(toChild[0]);

    IpcEndpoint a;
    std::vector<std::string> handled;
    ASSERT_TRUE(a.Open(folder, [&](const IpcMessage& m) {
        handled.push_back(m.text);
        return IpcAnswer{7, m.text};
    }, nullptr));
    std::vector<int> peers;
    for (int i = 0; i < 10; ++i)
        peers.push_back(RawConnect(a.Path()));
    const int half = RawConnect(a.Path());
    const std::vector<uint8_t> frame = IpcMessage::Make(IpcMessage::kRemoteCommand, "half way there").Encode();
    ASSERT_EQ(::write(half, frame.data(), 10), 10);
    peers.push_back(half);
    ASSERT_EQ(std::count(peers.begin(), peers.end(), -1), 0);
    const std::string line = a.Path() + "\n";
    ASSERT_EQ(::write(toChild[1], line.data(), line.size()), ssize_t(line.size()));

    // The owner's loop: how long one turn takes, and when the request came.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Clock::duration longestTurn {};
    auto turn = [&] {
        const auto begun = Clock::now();
        pollfd p{a.ReadyFd(), POLLIN, 0};
        if (::poll(&p, 1, 10) > 0)
            a.ServePending();
        longestTurn = std::max(longestTurn, Clock::now() - begun);
    };
    while (handled.empty() && Clock::now() - start < std::chrono::seconds(3))
        turn();
    EXPECT_EQ(handled, std::vector<std::string>{"real"});
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    // The answer reaches the other copy while the loop keeps turning.
    EXPECT_EQ(WaitForChild(child, std::chrono::seconds(3), turn), 0);
    EXPECT_LT(longestTurn, std::chrono::milliseconds(200));
    EXPECT_EQ(handled.size(), 1u);
    for (int fd : peers)
        ::close(fd);
    ::close(toChild[1]);
}

// Another thread of this process may send too (a trigger's thread does), but
// while it waits it serves nothing: requests are handled on the thread that
// opened the endpoint, never beside it.
TEST_F(IpcPair, ASenderOnAnotherThreadLeavesTheRequestsToTheOwner)
{
    IpcEndpoint a;
    std::vector<std::thread::id> handledOn;
    ASSERT_TRUE(a.Open(folder, [&](const IpcMessage&) {
        handledOn.push_back(std::this_thread::get_id());
        return IpcAnswer{3, ""};
    }, nullptr));
    std::atomic<bool> done{false};
    std::optional<IpcAnswer> answer;
    std::thread other([&] {
        answer = IpcEndpoint::Send(a.Path(), IpcMessage::Make(IpcMessage::kRemoteCommand, "x"), 3000);
        done = true;
    });
    // The owner stays away for a while: the other thread has the chance to
    // take the request, and must not.
    const auto away = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!done && std::chrono::steady_clock::now() < away)
        ::poll(nullptr, 0, 10);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done && std::chrono::steady_clock::now() < end) {
        pollfd p{a.ReadyFd(), POLLIN, 0};
        if (::poll(&p, 1, 10) > 0)
            a.ServePending();
    }
    other.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 3);
    EXPECT_EQ(handledOn, std::vector<std::thread::id>{std::this_thread::get_id()});
}

// A copy that stopped (it accepts nothing and its backlog is full) is not
// waited for without end: the request fails at once.
TEST_F(IpcPair, ACopyWithAFullBacklogCountsAsGone)
{
    const std::string path = folder + "/stopped.sock";
    const int fd = RawListen(path, 0);
    ASSERT_GE(fd, 0);
    std::vector<int> waiting;
    for (int i = 0; i < 100; ++i) {
        const int c = RawConnect(path, true);
        if (c < 0)
            break;
        waiting.push_back(c);
    }
    ASSERT_LT(waiting.size(), 100u);
    // In a child, so a sender that blocks can be ended.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(IpcEndpoint::Send(path, IpcMessage::Make(IpcMessage::kQueryAccount), 500) ? 1 : 0);
    EXPECT_EQ(WaitForChild(child, std::chrono::seconds(5)), 0);
    for (int c : waiting)
        ::close(c);
    ::close(fd);
}

// Two processes asking each other at the same time, as two copies would.
TEST_F(IpcPair, TwoProcessesAskingEachOtherBothGetAnswers)
{
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    auto readLine = [](int fd) {
        std::string line;
        char c;
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 3000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string parentPath = readLine(toChild[0]);
        IpcEndpoint own;
        bool ok = !parentPath.empty() && own.Open(folder, [&](const IpcMessage& m) {
            // Asks the parent while the parent waits for this answer.
            const auto inner = IpcEndpoint::Send(parentPath, IpcMessage::Make(IpcMessage::kRemoteSend, m.text), 3000);
            return IpcAnswer{inner ? inner->result + 1 : -1, inner ? inner->text : "none"};
        }, nullptr);
        const std::string name = own.Path() + "\n";
        ok = ok && ::write(toParent[1], name.data(), name.size()) == ssize_t(name.size());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ok && std::chrono::steady_clock::now() < end) {
            pollfd p{own.ReadyFd(), POLLIN, 0};
            if (::poll(&p, 1, 100) > 0)
                own.ServePending();
        }
        ::_exit(0);
    }
    IpcEndpoint parent;
    int parentHandled = 0;
    ASSERT_TRUE(parent.Open(folder, [&](const IpcMessage& m) {
        ++parentHandled;
        return IpcAnswer{10, "parent:" + m.text};
    }, nullptr));
    const std::string line = parent.Path() + "\n";
    ASSERT_EQ(::write(toChild[1], line.data(), line.size()), ssize_t(line.size()));
    const std::string childPath = readLine(toParent[0]);
    std::optional<IpcAnswer> answer;
    if (!childPath.empty())
        answer = IpcEndpoint::Send(childPath, IpcMessage::Make(IpcMessage::kRemoteCommand, "hello"), 3000);
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        ::close(fd);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 11);
    EXPECT_EQ(answer->text, "parent:hello");
    EXPECT_EQ(parentHandled, 1);
}

} // namespace

}  // namespace platform
