// "!exit" ends the program from wherever it runs: typed, or from a thread of
// the automation that waits on the window while the command runs (a fired
// trigger, the Circle loop, a "!for" body on its worker). A watchdog ends
// the process when the window hangs, so a deadlock fails instead of hanging.
#include "pellor/console/ConsoleEngine.h"
#include "pellor/console/tests/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace pellor {

namespace {

// Ends the process when it is not dismissed in time.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : thread_([this, what = std::move(what), limit] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return dismissed_; })) {
                  std::fprintf(stderr, "FAILED: %s: the window hung\n", what.c_str());
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            dismissed_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool dismissed_ = false;
    std::thread thread_;
};

struct ExitCase {
    const char* name;
    const char* script;
    // What the user types to set it going; empty: a printed line fires a trigger.
    const char* typed;
};

class ExitFrom : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitFrom, EndsTheWindowAndReleasesTheEngine)
{
    const ExitCase& c = GetParam();
    ConsoleFixture fx;
    TempFolder::Write(fx.folder.File("script.ini"), c.script);
    TempFolder::Write(fx.profilePath, "[Login]\nServer=127.0.0.1\nPort=1\nID=hero\n触发=开\n脚本=" +
                                          TextCodec::Utf8ToGbk(fx.folder.File("script.ini")) + "\n");
    ConsoleDlg& dlg = fx.OpenStarted(ConsoleEngine::Factory());
    ASSERT_TRUE(dlg.Engine->TriggersEnabled);
    bool finished = false;
    QObject::connect(&dlg, &QDialog::finished, [&](int result) { finished = result == QDialog::Accepted; });

    Watchdog watchdog(c.name, std::chrono::seconds(20));
    if (*c.typed) {
        dlg.CommandEdit->setText(QtText::FromGbk(c.typed));
        dlg.OnOK();
    } else {
        dlg.Print("该走了\n");
    }
    EXPECT_TRUE(SpinUntil([&] { return !dlg.Engine; }, 10000));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(dlg.Socket);
}

INSTANTIATE_TEST_SUITE_P(
    Threads, ExitFrom,
    ::testing::Values(
        ExitCase{"Typed", "[Setting]\n", "!exit"},
        ExitCase{"Trigger", "[Setting]\nTrigerShareNum=1\n[Share_1]\nmsg=该走了\ncmd=!exit\n", ""},
        ExitCase{"DelayedTrigger", "[Setting]\nTrigerShareNum=1\n[Share_1]\nmsg=该走了\ncmd=!exit\ntmr=30\n", ""},
        ExitCase{"RepeatingTrigger",
                 "[Setting]\nTrigerShareNum=1\n[Share_1]\nmsg=该走了\ncmd=!Text 再见;!exit\ntmr=10\ntlp=1\n", ""},
        ExitCase{"CircleLoop", "[Setting]\nCircleNum=1\n[Circle_1]\ncmd=!exit\ntmr=10\n", "$c1"},
        ExitCase{"ForBody", "[Setting]\n", "!for3,!Text 一次:!exit"},
        ExitCase{"ForBodyOfATrigger",
                 "[Setting]\nTrigerShareNum=1\n[Share_1]\nmsg=该走了\ncmd=!for2,!exit\n", ""}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace pellor
