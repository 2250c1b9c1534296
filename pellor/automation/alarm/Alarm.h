#pragma once
// The console's countdown: "!alarm <seconds>,<sign><kind>" starts it, timer
// 998 shows the time in the time box every 20 ms and the end is announced
// the way the kind says.
#include <cstdint>
#include <string>

namespace pellor {

class AlarmHost;

class Alarm {
public:
    enum Kind { kNothing = 0, kTip = 2, kTune = 3, kLine = 4, kMessageBox = 5 };
    static constexpr int kTimerId = 998;
    static constexpr int kIntervalMs = 20;

    explicit Alarm(AlarmHost& host) : Host(host) {}
    ~Alarm();
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

    // The whole command; false when it has no ',' ("!Alarm错误。" printed).
    bool Command(const std::string& command);
    void Start(double seconds, bool showElapsed, int kind);
    bool IsRunning() const { return Running; }
    // Seconds left while running, else 0.
    double SecondsLeft() const;
    // Timer 998.
    void OnTimer();

    // "m:ss.hh" and a '"' mark.
    static std::string FormatAlarmTime(uint64_t milliseconds);

private:
    void Stop();

    AlarmHost& Host;
    int KindOfEnd = kNothing;
    bool ShowElapsed = false;
    int64_t Due = 0;
    int64_t StartMs = 0;
    bool Running = false;
};

}  // namespace pellor
