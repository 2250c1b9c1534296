/*
 * Connects the automatic walk to the map file, the connection, the clock and the main window's
 * output and timers. AutoPathPrompt starts or stops a walk through path_ and then tells the
 * listeners, so they read its new state. Printing and timers need the main window and do nothing
 * without it, while commands go straight to the connection.
 */
#include "kestrin/shell/WalkBinding.h"

#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/shell/TextInputDlg.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/FrameDriver.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/qt/TimerSet.h"

#include <filesystem>
#include <strings.h>

namespace {

// Beside the program first, else in the working folder.
std::string BesideProgram(const char* name)
{
    // With an error code the checks do not throw; a path that cannot be examined counts as no
    // file. An empty result means that neither place has it.
    std::error_code ec;
    const std::string beside = ProgramFolder::Join(name);
    if (std::filesystem::is_regular_file(beside, ec))
        return beside;
    if (std::filesystem::is_regular_file(name, ec))
        return name;
    return {};
}

} // namespace

const WebMap& WalkBinding::Map()
{
    map_.LoadWebMap({ProgramFolder::Join("webmap.json"), "webmap.json"});
    return map_;
}

std::string WalkBinding::CurrentRoomKey() const
{
    // The second name wins whenever it is set; the first is only the fallback.
    return !path_.CurrentRoomName2().empty() ? path_.CurrentRoomName2() : path_.CurrentRoomName();
}

int WalkBinding::CurrentMapNode()
{
    return Map().CurrentMapNode(path_.CurrentRoomName(), path_.CurrentRoomName2());
}

void WalkBinding::AutoPathPrompt(QWidget* parent)
{
    TextInputDlg dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Trimmed before the test, so a line of blanks starts nothing.
    const std::string place(RoomTable::TrimBlanks(dlg.text));
    if (place.empty())
        return;
    // Matched in any letter case, so "STOP" works too, and a place of that name cannot be chosen
    // here.
    if (strcasecmp(place.c_str(), "stop") == 0) {
        if (path_.AutoPathIsActive())
            path_.AutoPathCancel(true);
    } else {
        path_.AutoPathStart(place);
    }
    Notify();
}

void WalkBinding::Notify()
{
    for (auto& listener : listeners_)
        listener();
}

void WalkBinding::Print(const std::string& gbkLine)
{
    if (MainWindowHandle)
        MainWindowHandle->PrintLine(gbkLine);
}

void WalkBinding::SendCommandLine(const std::string& gbkLine)
{
    connection_.SendCommandLine(gbkLine.c_str());
}

bool WalkBinding::SetTimer(int periodMs)
{
    // Without a main window no timer runs and the walk waits.
    if (!MainWindowHandle)
        return false;
    MainWindowHandle->Timers().Start(kTimerId, periodMs);
    return true;
}

void WalkBinding::KillTimer()
{
    if (MainWindowHandle)
        MainWindowHandle->Timers().Kill(kTimerId);
}

void WalkBinding::ClearPendingExitWalk()
{
    // The hook may be unset; UiSession sets it to drop the map's own walk to an exit.
    if (clearExitWalk)
        clearExitWalk();
}

bool WalkBinding::ImagesHidden() const
{
    return theDisplayState.imagesHidden;
}

uint32_t WalkBinding::NowMs() const
{
    return FrameClockNow();
}

std::string WalkBinding::RoomsFile() const
{
    return BesideProgram("rooms.dat");
}
