#include "pellor/console/ConsoleAlarmHost.h"

#include "pellor/automation/alarm/Alarm.h"
#include "pellor/console/ConsoleDlg.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/TimerSet.h"

#include <QLineEdit>

namespace pellor {
using namespace ::platform;

int64_t ConsoleAlarmHost::NowMs()
{
    return Dlg.CounterNow() / 1000000;
}

void ConsoleAlarmHost::StartTimer(int intervalMs)
{
    Dlg.Timers().Start(Alarm::kTimerId, intervalMs);
}

void ConsoleAlarmHost::StopTimer()
{
    Dlg.Timers().Kill(Alarm::kTimerId);
}

void ConsoleAlarmHost::ShowTime(const std::string& text)
{
    if (Dlg.TimeEdit)
        Dlg.TimeEdit->setText(QtText::FromGbk(text));
}

void ConsoleAlarmHost::ShowMessageBox(const std::string& text, const std::string& caption)
{
    // Owned by no window and above all of them, so it is seen wherever the console is.
    Dlg.Messages().ShowTopmost(text, caption);
}

void ConsoleAlarmHost::RunCommand(const std::string& command)
{
    Dlg.ExecuteCommand(command, 0);
}

void ConsoleAlarmHost::Print(const std::string& text)
{
    Dlg.Print(text);
}

void ConsoleAlarmHost::PlayTune()
{
    // Without a sound output the tune is skipped, as a silent speaker would be.
    Tones_.Play({{1046, 65}, {1175, 65}, {1318, 65}, {1046, 65}}, nullptr);
}

}  // namespace pellor
