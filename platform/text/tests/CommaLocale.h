#pragma once
// For a test's scope, the C library reads and writes numbers with a decimal
// comma, as under a German desktop. The locale is the system's de_DE.UTF-8
// when it is installed, else built once per user with localedef into a
// folder of our own that LOCPATH points at.
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {


class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaLocale()
    {
        const char* before = std::setlocale(LC_NUMERIC, nullptr);
        previous_ = before ? before : "C";
        if (const char* path = std::getenv("LOCPATH")) {
            hadLocPath_ = true;
            locPath_ = path;
        }
        active_ = Try() || (Build() && Try());
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        if (hadLocPath_)
            ::setenv("LOCPATH", locPath_.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return active_; }
    const std::string& Why() const { return why_; }

private:
    static bool CommaNow()
    {
        const std::lconv* conv = std::localeconv();
        return conv && conv->decimal_point && std::string(conv->decimal_point) == ",";
    }
    bool Try()
    {
        return std::setlocale(LC_NUMERIC, kName) && CommaNow();
    }
    // Builds into a private folder first, then moves it into place, so that
    // tests running side by side never read a half-written locale.
    bool Build()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path home = fs::temp_directory_path(ec) / ("duskvale-locales-" + std::to_string(::getuid()));
        const fs::path ready = home / kName;
        if (!fs::exists(ready / "LC_NUMERIC", ec)) {
            const fs::path work = home / ("build-" + std::to_string(::getpid()));
            fs::create_directories(work, ec);
            const std::string out = (work / kName).string();
            const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
            pid_t pid = 0;
            int status = 0;
            if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
                why_ = "localedef could not be started";
                return false;
            }
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (fs::exists(fs::path(out) / "LC_NUMERIC", ec))
                fs::rename(out, ready, ec);  // fails harmlessly when another test was first
            fs::remove_all(work, ec);
            if (!fs::exists(ready / "LC_NUMERIC", ec)) {
                why_ = "localedef did not build de_DE.UTF-8 (is the locales package installed?)";
                return false;
            }
        }
        ::setenv("LOCPATH", home.c_str(), 1);
        return true;
    }

    std::string previous_;
    std::string locPath_;
    bool hadLocPath_ = false;
    bool active_ = false;
    std::string why_ = "no locale with a decimal comma";
};

}  // namespace platform
