#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/IpcFolder.h"
#include "platform/profile/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(IpcEndpoint::Send(path, IpcMessage::Make(IpcMessage::kQueryAccount, ""), 300));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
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
            pollfd p{own.ListenFd(), POLLIN, 0};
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
