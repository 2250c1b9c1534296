#pragma once
// Time-stamped log of a stand-in server: kept in memory for tests, and
// optionally written to a file and stdout as it happens. Entries are UTF-8.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace testserver {

class EventLog {
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // False and *error when the file cannot be opened for appending.
    bool OpenFile(const std::string& path, std::string* error = nullptr);
    void SetStdout(bool on) { stdout_ = on; }

    void Add(const std::string& utf8);
    std::vector<std::string> Entries() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
    std::FILE* file_ = nullptr;
    bool stdout_ = false;
};

}  // namespace testserver
