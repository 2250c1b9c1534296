/*
 * Counts down to one due time and then performs a chosen action. Command parses the text and calls
 * Start, which sets the due time and the host's timer; OnTimer shows the time and, once due, stops
 * the alarm and acts. Running keeps it to one countdown at a time.
 */
#include "pellor/automation/alarm/Alarm.h"

#include "pellor/automation/alarm/AlarmHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pellor {

Alarm::~Alarm()
{
    if (Running)
        Host.StopTimer();
}

bool Alarm::Command(const std::string& command)
{
    const std::size_t comma = command.find(',');
    if (comma == std::string::npos) {
        Host.Print("!Alarm错误。\n");
        return false;
    }
    // The first 7 characters are the command word and its blank: "!Alarm 90,+M" gives 90 seconds,
    // elapsed time shown, and a message box at the end.
    const std::string seconds = comma > 7 ? command.substr(7, comma - 7) : std::string();
    const std::string flags = command.substr(comma + 1);
    const bool showElapsed = flags.empty() || flags[0] != '-';
    int kind = kNothing;
    if (flags.size() >= 2) {
        switch (flags[1]) {
        case 'A': kind = kLine; break;
        case 'M': kind = kMessageBox; break;
        case 'T': kind = kTip; break;
        case 'S': kind = kTune; break;
        default: break;
        }
    }
    Start(std::atof(seconds.c_str()), showElapsed, kind);
    return true;
}

void Alarm::Stop()
{
    Running = false;
    Host.StopTimer();
    ShowElapsed = false;
    Due = 0;
    StartMs = 0;
}

void Alarm::Start(double seconds, bool showElapsed, int kind)
{
    if (Running)
        Stop();
    StartMs = Host.NowMs();
    // Beyond a 64-bit count of milliseconds nothing is meant; NaN counts as 0.
    const double ms = seconds > 0 ? std::trunc(std::fmin(seconds * 1000.0, 9.0e15)) : 0.0;
    Due = StartMs + int64_t(ms);
    ShowElapsed = showElapsed;
    KindOfEnd = kind;
    Running = true;
    Host.StartTimer(kIntervalMs);
}

double Alarm::SecondsLeft() const
{
    if (!Running)
        return 0.0;
    // Goes negative when the due time has passed but the timer has not fired yet.
    const int64_t left = Due - Host.NowMs();
    return double(left) * 0.001;
}

void Alarm::OnTimer()
{
    if (!Running)
        return;
    int64_t now = Host.NowMs();
    // A late tick is held at Due, or Due - now would turn negative and wrap as unsigned.
    if (now > Due)
        now = Due;
    Host.ShowTime(FormatAlarmTime(uint64_t(ShowElapsed ? now - StartMs : Due - now)));
    if (now < Due)
        return;
    // Stopping first lets the action start a new alarm without ending it here; Stop leaves
    // KindOfEnd intact for the switch.
    Stop();
    switch (KindOfEnd) {
    case kMessageBox: Host.ShowMessageBox("时间到", "闹钟提醒"); break;
    case kTip: Host.RunCommand("!Tip 时间到"); break;
    case kLine: Host.Print("$YEL闹钟提醒：时间到！\n"); break;
    case kTune: Host.PlayTune(); break;
    default: break;
    }
}

std::string Alarm::FormatAlarmTime(uint64_t milliseconds)
{
    // 83456 ms gives 1:23.45", with hundredths cut off, not rounded.
    char text[64];
    std::snprintf(text, sizeof text, "%llu:%02d.%02d\"", static_cast<unsigned long long>(milliseconds / 60000),
                  int(milliseconds / 1000 % 60), int(milliseconds % 1000 / 10));
    return text;
}

}  // namespace pellor
