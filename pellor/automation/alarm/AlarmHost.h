#pragma once
// What the alarm needs of its console: a clock, timer 998, the time box,
// and the four ways of announcing the end.
#include <cstdint>
#include <string>

namespace pellor {

class AlarmHost {
public:
    virtual ~AlarmHost() = default;
    // Milliseconds of a steady clock; 64 bits, so the count never wraps.
    virtual int64_t NowMs() = 0;
    virtual void StartTimer(int intervalMs) = 0;
    virtual void StopTimer() = 0;
    virtual void ShowTime(const std::string& text) = 0;
    virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
    virtual void RunCommand(const std::string& command) = 0;
    virtual void Print(const std::string& text) = 0;
    virtual void PlayTune() = 0;
};

}  // namespace pellor
