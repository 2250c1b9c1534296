#pragma once
// The dialog tests' application object, a bounded event pump (with the
// session's queue beside Qt's), a fresh folder per test and screenshots
// under the build folder.
#include "platform/ui/qt/tests/ShotPath.h"
#include "platform/ui/qt/tests/TestApp.h"

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kestrin {
using namespace ::platform;

class DialogsFixture : public ::testing::Test {
public:
    DialogsFixture() { TestApp(); }

    // Runs Qt events (and the extra pump) until done() holds; bounded.
    static bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000,
                          const std::function<void()>& extra = {})
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (extra)
                extra();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    static std::string Shot(QWidget& widget, const std::string& name)
    {
        const std::string path = ShotPath(SHOT_DIR, name + ".png");
        widget.grab().save(QString::fromStdString(path));
        return path;
    }

protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("dialogs_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

}  // namespace kestrin
