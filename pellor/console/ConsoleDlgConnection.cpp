// ConsoleDlg's timers and its server connection: the start steps that read
// the room file and the script and then connect, the statistics and
// anti-idle timers, the login, reconnects and the socket's watch.
#include "pellor/console/ConsoleDlg.h"
#include "pellor/automation/expression/VariableExpander.h"
#include "pellor/automation/alarm/Alarm.h"
#include "pellor/console/ConsoleOutput.h"
#include "pellor/core/connection/ServerSocket.h"
#include "pellor/core/model/TextFormat.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/NotificationIcon.h"
#include "platform/ui/qt/TimerSet.h"

#include <QLineEdit>
#include <QSocketNotifier>

#include <cstdio>
#include <ctime>

namespace pellor {
using namespace ::platform;

namespace {

constexpr int kAntiIdlePeriodMs = 60000;
// Gap between the end of the start steps and the first connection attempt.
constexpr int kConnectDelayMs = 500;
// In seconds, unlike the two constants above: RunTimerStats divides the counter difference by its
// frequency before comparing.
constexpr int kIdleSeconds = 60;

} // namespace

// ---- timers ----

void ConsoleDlg::OnTimer(int id)
{
    switch (id) {
    case kTimerRoomFile:
        Timers_->Kill(kTimerRoomFile);
        if (Profile && !Profile->RoomFilePath.empty()) {
            SetCaptionGbk("正在读取路径...");
            const bool loaded = Engine->LoadRoomFile(ProgramPath.Folder() + Profile->RoomFilePath);
            Print(loaded ? "【系统】路径文件读取成功。\n" : "【系统】路径文件读取失败。\n");
            // Other copies find this window by its caption's leading text.
            Engine->UpdateTitle();
        }
        if (Profile && !Profile->ScriptPath.empty())
            Print("【系统】读取脚本" + Profile->ScriptPath + "。\n");
        Timers_->Start(kTimerScript, kStartStepMs);
        break;
    case kTimerScript: {
        Timers_->Kill(kTimerScript);
        if (Profile && !Profile->ScriptPath.empty()) {
            Output->update();
            SetCaptionGbk("正在读取脚本...");
            Variables["_脚本"] = Profile->ScriptPath;
            ScriptPath = Profile->ScriptPath;
            LoadCurrentScript();
            // A set position belongs to the script that was loaded before, so both are reset after
            // the load.
            Engine->CurrentSet = ConsoleAutomation::kNoSet;
            Engine->PreviousSet = ConsoleAutomation::kNoSet;
        }
        // Runs after the script is loaded and before the connection is made, also when the profile
        // names no script.
        ApplyStartSwitches();
        Engine->UpdateTitle();
        Timers_->Start(kTimerReconnect, kConnectDelayMs);
        break;
    }
    case kTimerReconnect:
        Timers_->Kill(kTimerReconnect);
        ConnectAndLogin();
        break;
    case kTimerPreCommands:
        Timers_->Kill(kTimerPreCommands);
        // An entry without a colon is run as a command; one with a colon assigns a variable, split
        // at the first colon. "a:b:c" stores "b:c" under "a".
        for (const std::string& entry : Engine->TakePreCommands()) {
            const std::size_t colon = TextCodec::FindAscii(entry, ':');
            if (colon == std::string::npos) {
                ExecuteCommand(entry, 0);
            } else {
                bool complete = true;
                const std::string name = ExpandVariables(entry.substr(0, colon), false, &complete);
                // The value is expanded only if the name expanded fully. If either is incomplete
                // nothing is stored and a refusal is printed, so no variable ends up with a
                // half-expanded name or value.
                const std::string value = complete ? ExpandVariables(entry.substr(colon + 1), false, &complete) : "";
                if (complete)
                    Variables[name] = value;
                else
                    Print(VariableExpander::RefusedLine(entry));
            }
        }
        break;
    case kTimerStats:
        RunTimerStats();
        break;
    case kTimerAntiIdle:
        ExecuteCommand("/tune ad", 0);
        // Repeating the request on each tick picks up skills whose names have still not arrived.
        RequestSkillDetails();
        break;
    case Alarm::kTimerId:
        if (AlarmTimer)
            AlarmTimer->OnTimer();
        break;
    default:
        break;
    }
}

// Brings the engine, the menu marks and the timers into line with the profile. Switches that are
// off in the profile are left as they are.
void ConsoleDlg::ApplyStartSwitches()
{
    if (!Profile)
        return;
    auto refreshed = [this] { Engine->UpdateTitle(); };
    if (Profile->TriggersOn) {
        // This toggles, as the loop below does, so it counts on the mode being off beforehand. The
        // menu mark is read back from the engine's flag and so shows the real outcome.
        Engine->ToggleTriggers();
        CheckMenuItem(kMenuTriggers, Engine->TriggersEnabled);
        refreshed();
    }
    if (Profile->LoopOn) {
        Engine->ToggleLoop();
        CheckMenuItem(kMenuLoop, Engine->LoopEnabled);
        refreshed();
    }
    if (Profile->ExpStatsOn) {
        Engine->ExpStatsEnabled = true;
        ExperienceGained = 0;
        ExperienceText = "0";
        ExperienceEdit->setText("0");
        StatsStart = WallNow();
        CheckMenuItem(kMenuExpStats, true);
        refreshed();
    }
    if (Profile->AntiIdleOn) {
        Engine->AntiIdleEnabled = true;
        CheckMenuItem(kMenuAntiIdle, true);
        Timers_->Kill(kTimerAntiIdle);
        Timers_->Start(kTimerAntiIdle, kAntiIdlePeriodMs);
        refreshed();
    }
    if (Profile->AutoClearOn) {
        Engine->AutoClear = true;
        CheckMenuItem(kMenuAutoClear, true);
        refreshed();
    }
    if (Profile->AntiStallOn) {
        CheckMenuItem(kMenuAntiStall, true);
        Socket->StallCheckOn = true;
        Socket->SendStamp = CounterNow();
        refreshed();
    }
    if (Profile->SilentOn) {
        Engine->SilentEnabled = true;
        CheckMenuItem(kMenuSilent, true);
        if (SideTab == 0)
            SideList.SetFrozen(true);
        refreshed();
    }
}

// Refreshes the statistics, the stall notice and the clock variables. Besides the timer,
// kReqAddExperience calls it, so it must not assume a fixed interval between runs.
void ConsoleDlg::RunTimerStats()
{
    const std::time_t now = WallNow();
    const int64_t counter = CounterNow();
    if (Engine->ExpStatsEnabled) {
        CommandText = QtText::ToGbk(CommandEdit->text());
        StatsSeconds = static_cast<int32_t>(now - StatsStart);
        char rate[64] = "0.00";
        // Within the first second the rate stays "0.00", which avoids dividing by zero. Later, 150
        // points in 60 seconds give "2.50".
        if (StatsSeconds > 0)
            std::snprintf(rate, sizeof rate, "%.2f", double(ExperienceGained) / double(StatsSeconds));
        RateText = rate;
        ExperienceEdit->setText(QtText::FromGbk(ExperienceText));
        RateEdit->setText(QtText::FromGbk(RateText));
        // While the alarm is showing, the time field is left alone so that the elapsed seconds do
        // not overwrite it.
        if (!Engine->AlarmShowing())
            TimeEdit->setText(QString::number(StatsSeconds));
    }
    // Reports a stall only with triggers on and the connection open. The division drops fractions,
    // so 60.9 seconds count as 60 and the notice comes from 61 on. Resetting the stamp afterwards
    // keeps it from being printed again on every tick.
    if (Socket && Socket->StallCheckOn && !Socket->Closed && Engine->TriggersEnabled &&
        (counter - Socket->SendStamp) / CounterFrequency > kIdleSeconds) {
        Socket->SendStamp = counter;
        Print("检测到角色长时间没有动作。\n");
    }
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H%M%S", &local);
    Variables["_时间"] = clock;
    // tm_wday counts from Sunday as 0; here Monday is 1 and Sunday becomes 7.
    Variables["_星期"] = std::to_string(local.tm_wday == 0 ? 7 : local.tm_wday);
}

// ---- connection ----

int ConsoleDlg::ConnectAndLogin()
{
    if (!Socket || !Profile)
        return 0;
    const int result = Socket->ConnectTo(Profile->Server, Profile->Port);
    if (!result)
        return 0;
    if (Socket->SendLogin(Profile->Id, Profile->Password) == -1) {
        const int error = Socket->LastError();
        Boxes->Show(ServerSocket::ErrorText(error), kAppTitle);
        // Without a login the server would never answer: drop the line and
        // let the reconnect try again.
        Socket->OnClose(error);
        return error;
    }
    // Characters, objects and users of the previous session are dropped so they cannot be taken
    // for current ones. The side list is refreshed last, once its sources are empty.
    Player.Clear();
    Player.Spells.clear();
    Player.Skills.clear();
    MasterSkills.clear();
    Scene.Clear();
    Users.clear();
    RefreshSideList();
    return result;
}

void ConsoleDlg::OnMenuReconnect()
{
    // A pending automatic attempt is cancelled first, or it would connect a second time shortly
    // after this one.
    Timers_->Kill(kTimerReconnect);
    ConnectAndLogin();
}

void ConsoleDlg::PrintStatus(const std::string& text)
{
    Print(text);
}

void ConsoleDlg::ShowDisconnected()
{
    if (TrayIcon)
        TrayIcon->SetIcon(disconnectedIcon_);
}

void ConsoleDlg::StartReconnectTimer(int delayMs)
{
    Timers_->Start(kTimerReconnect, delayMs);
}

void ConsoleDlg::KillReconnectTimer()
{
    Timers_->Kill(kTimerReconnect);
}

void ConsoleDlg::WatchSocket(int fd)
{
    // Drops the previous notifier first, so that one at most is active and data is not announced
    // for an old descriptor.
    UnwatchSocket();
    Notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    QObject::connect(Notifier, &QSocketNotifier::activated, this, [this] {
        if (Socket)
            Socket->OnReceive();
    });
}

void ConsoleDlg::UnwatchSocket()
{
    if (!Notifier)
        return;
    // May run inside the notifier's own signal.
    Notifier->setEnabled(false);
    // Deletion waits for the event loop, while the pointer is cleared at once so that WatchSocket
    // can install a new notifier straight away.
    Notifier->deleteLater();
    Notifier = nullptr;
}


// Asks the server for skills that still lack a name. Those already described in MasterSkills are
// filled in locally and cost no request; the rest are joined into tab-terminated batches.
void ConsoleDlg::RequestSkillDetails()
{
    if (!Socket)
        return;
    std::string batch;
    for (SkillRecord& skill : Player.Skills) {
        if (!skill.SkillName.empty())
            continue;
        auto known = MasterSkills.find(skill.SkillId);
        if (known != MasterSkills.end() && !known->second.SkillName.empty()) {
            skill.MergeFrom(known->second);
            continue;
        }
        const std::string request = "0 downloadskill 0 " + skill.SkillId + "\t";
        // Keeps a joined line under 450 bytes. With 430 bytes waiting and a request of 24, the sum
        // of 454 sends the 430 and starts a new batch with the 24. The last batch goes out after
        // the loop.
        if (batch.size() + request.size() >= 450) {
            Socket->SendLine(batch);
            batch = request;
        } else {
            batch += request;
        }
    }
    if (!batch.empty())
        Socket->SendLine(batch);
}

// Puts the player's id in front of the text: id 42 with "look" sends "42 look". Returns -1 without
// a socket, otherwise what SendLine returns.
int ConsoleDlg::SendCommand(const std::string& text)
{
    if (!Socket)
        return -1;
    return Socket->SendLine(FormatText("%lld %s", static_cast<long long>(Player.Id), text.c_str()));
}

}  // namespace pellor
