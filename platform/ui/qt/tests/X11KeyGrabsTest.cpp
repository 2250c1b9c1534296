// Hot keys on a private X server: a key typed by another client, with no
// window of ours shown, runs its id; keys are given back when removed.
#include "platform/ui/qt/HotKeySet.h"
#include "platform/ui/qt/X11KeyGrabs.h"
#include "platform/ui/qt/tests/TestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// A key symbol, not a virtual-key code, because Type takes symbols.
constexpr uint32_t kCapsLock = 0xFFE5;

// Looks for an executable Xvfb in each PATH directory, so that a machine without it skips the
// tests instead of failing them.
bool HaveXvfb()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // The last entry has no colon, so the end is clamped to the length. "/usr/bin:/bin" gives
        // 0 to 8, then 9 to 13; start becomes 14, past the length of 13, and the loop ends.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/Xvfb").c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The suite shares one X server and one QApplication, while each test opens its own connection as
// the other program. When the start-up fails, app_ stays null and SetUp reports it.
class X11Keys : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveXvfb())
            return;
        int fds[2];
        // Both ends close on exec, so the server keeps only the copy made as descriptor 9. Once
        // the parent closes its own write end, a dead server shows up as end of file.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        server_ = ::fork();
        if (server_ == 0) {
            ::dup2(fds[1], 9); // without close-on-exec
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "9", "-nolisten", "tcp", "-screen", "0", "640x480x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        QElapsedTimer clock;
        clock.start();
        // The number may arrive in pieces, so reading goes on until the newline, for ten seconds
        // at most.
        while (clock.elapsed() < 10000 && number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buffer[16];
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            // End of file means that the server exited before it wrote a whole number.
            if (got <= 0)
                break;
            number.append(buffer, std::size_t(got));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return;
        // "99" and a newline become ":99".
        display_ = ":" + number.substr(0, number.find('\n'));
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Static because QApplication keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "suite-x11-test";
        static char* argv[] = {name, nullptr};
        // Made after both variables are set, since Qt chooses its platform and display here.
        // TestApp() must not be called in this program as well: it would make a second application
        // object.
        app_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        // Goes before the server, so that Qt closes its connection while the other side still
        // answers.
        delete app_;
        app_ = nullptr;
        // Zero when no server was started, -1 when fork failed; kill would take either as a group
        // of processes.
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            QElapsedTimer clock;
            clock.start();
            while (::waitpid(server_, nullptr, WNOHANG) == 0 && clock.elapsed() < 5000)
                ::usleep(10000);
            // If the loop above has already reaped the child, this returns -1 and no signal goes
            // to a process id that may be in use again. Zero means it is still running after five
            // seconds.
            if (::waitpid(server_, nullptr, WNOHANG) == 0) {
                ::kill(server_, SIGKILL);
                ::waitpid(server_, nullptr, 0);
            }
        }
    }
    void SetUp() override
    {
        // A missing Xvfb skips the test; one that is there but did not start fails it below.
        if (!HaveXvfb())
            GTEST_SKIP() << "no Xvfb here";
        ASSERT_NE(app_, nullptr) << "Xvfb did not start";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        other_ = xcb_connect(display_.c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(other_), 0);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(other_)).data->root;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there may be no connection.
        if (other_)
            xcb_disconnect(other_);
    }

    // Another program on the same desktop types the key.
    void Type(uint32_t keySym)
    {
        const uint8_t code = X11KeyGrabs::KeyCodeOf(other_, keySym);
        ASSERT_NE(code, 0);
        // XTEST input goes through the server like real typing, so passive grabs see it. The
        // release must follow, or the key would stay down for later steps.
        xcb_test_fake_input(other_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_test_fake_input(other_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
        Sync();
    }
    // A round trip: every request before it has been handled.
    void Sync() { std::free(xcb_get_input_focus_reply(other_, xcb_get_input_focus(other_), nullptr)); }
    // True when the other program may grab the key with these modifiers (nobody holds it).
    bool OtherCanGrab(uint32_t keySym, uint16_t modifiers)
    {
        const uint8_t code = X11KeyGrabs::KeyCodeOf(other_, keySym);
        // The server refuses a grab when another client holds the same key with the same
        // modifiers. The checked request waits for that answer, and a grab that succeeds is given
        // back at once so that the probe leaves nothing behind.
        xcb_generic_error_t* error = xcb_request_check(
            other_, xcb_grab_key_checked(other_, 1, root_, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        if (!error)
            xcb_ungrab_key(other_, code, root_, modifiers);
        Sync();
        return !error;
    }

    static inline pid_t server_ = 0;
    static inline std::string display_;
    static inline QApplication* app_ = nullptr;
    xcb_connection_t* other_ = nullptr;
    uint32_t root_ = 0;
};

TEST_F(X11Keys, KeysTypedAnywhereFireAndAreGivenBack)
{
    const uint32_t f1 = X11KeyGrabs::KeySymOf(0x70), f2 = X11KeyGrabs::KeySymOf(0x71);
    // F2 is another program's already.
    const uint8_t f2Code = X11KeyGrabs::KeyCodeOf(other_, f2);
    // Held without modifiers only, yet that one conflict must make Register refuse F2 below.
    ASSERT_EQ(xcb_request_check(other_, xcb_grab_key_checked(other_, 1, root_, 0, f2Code, XCB_GRAB_MODE_ASYNC,
                                                             XCB_GRAB_MODE_ASYNC)),
              nullptr);

    QWidget owner; // never shown: the keys belong to the desktop
    std::vector<int> fired;
    auto keys = std::make_unique<HotKeySet>(&owner, [&](int id) { fired.push_back(id); });
    EXPECT_TRUE(keys->Register(3, 0x70));
    EXPECT_FALSE(keys->Register(4, 0x71));
    EXPECT_TRUE(keys->Register(5, 'K'));
    EXPECT_FALSE(OtherCanGrab(f1, 0));
    // CapsLock and NumLock together, with NumLock on its usual modifier, Mod2. X matches modifiers
    // exactly, so each lock state needs a grab of its own.
    EXPECT_FALSE(OtherCanGrab(f1, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2));

    Type(f1);
    EXPECT_TRUE(SpinUntil([&] { return fired.size() == 1; }, 5000));
    // With CapsLock on the key is still caught.
    Type(kCapsLock);
    Type(X11KeyGrabs::KeySymOf('K'));
    EXPECT_TRUE(SpinUntil([&] { return fired.size() == 2; }, 5000));
    // The second press switches CapsLock off again for the steps below.
    Type(kCapsLock);
    EXPECT_EQ(fired, (std::vector<int>{3, 5}));

    keys->Unregister(3);
    EXPECT_TRUE(OtherCanGrab(f1, 0));
    EXPECT_TRUE(OtherCanGrab(f1, XCB_MOD_MASK_LOCK));
    Type(f1);
    // Leaves 200 ms for an event that should not come.
    SpinUntil([] { return false; }, 200);
    EXPECT_EQ(fired.size(), 2u);

    // Destruction gives back what is left.
    EXPECT_FALSE(OtherCanGrab(X11KeyGrabs::KeySymOf('K'), XCB_MOD_MASK_2));
    // K is still registered here, so only the destructor can release it.
    keys.reset();
    EXPECT_TRUE(OtherCanGrab(X11KeyGrabs::KeySymOf('K'), XCB_MOD_MASK_2));
}

} // namespace

}  // namespace platform
