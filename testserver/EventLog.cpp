/*
 * Keeps time-stamped lines in memory and copies them to a file and to standard output when those
 * are on. One mutex covers all three, so lines from several threads appear whole and in the same
 * order everywhere.
 */
#include "testserver/EventLog.h"

#include <cstring>
#include <ctime>

namespace testserver {

EventLog::~EventLog()
{
    if (file_)
        std::fclose(file_);
}

bool EventLog::OpenFile(const std::string& path, std::string* error)
{
    std::lock_guard lock(mutex_);
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return false;
    }
    // The old file is closed only after the new one has opened, so a failure keeps the log going
    // where it was.
    if (file_)
        std::fclose(file_);
    file_ = f;
    return true;
}

void EventLog::Add(const std::string& utf8)
{
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The part below a second: 1234567 ms gives 567.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    std::string entry = stamp + utf8;

    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    if (file_) {
        std::fprintf(file_, "%s\n", entry.c_str());
        std::fflush(file_);
    }
    if (stdout_) {
        std::printf("%s\n", entry.c_str());
        std::fflush(stdout);
    }
}

std::vector<std::string> EventLog::Entries() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so callers can read it while others add.
    return entries_;
}

}  // namespace testserver
