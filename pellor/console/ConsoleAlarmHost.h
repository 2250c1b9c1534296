#pragma once
// The alarm bound to the console: timer 998, the time box, the console's
// message boxes, interpreter and output, and the tune on the sound output.
#include "pellor/automation/alarm/AlarmHost.h"
#include "platform/audio/TonePlayer.h"

namespace pellor {
using namespace ::platform;

class ConsoleDlg;

class ConsoleAlarmHost : public AlarmHost {
public:
    explicit ConsoleAlarmHost(ConsoleDlg& dlg) : Dlg(dlg) {}

    int64_t NowMs() override;
    void StartTimer(int intervalMs) override;
    void StopTimer() override;
    void ShowTime(const std::string& text) override;
    void ShowMessageBox(const std::string& text, const std::string& caption) override;
    void RunCommand(const std::string& command) override;
    void Print(const std::string& text) override;
    void PlayTune() override;

    const TonePlayer& Tones() const { return Tones_; }

private:
    ConsoleDlg& Dlg;
    TonePlayer Tones_;
};

}  // namespace pellor
