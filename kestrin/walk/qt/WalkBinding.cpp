/*
 * Connects the walk engine to the rest of the program and gives the map views one place to ask for
 * the room and the graph. A typed place goes through WalkTo into AutoPath, which calls back
 * through the Host overrides for output, commands, timer and clock. The main window is looked up
 * again at each use, so it may come and go while the binding lives.
 */
#include "kestrin/walk/qt/WalkBinding.h"

#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/walk/qt/WalkWindow.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ui/qt/TimerSet.h"

#include <filesystem>
#include <strings.h>

namespace kestrin {
using namespace ::platform;

namespace {

// Beside the program first, else in the working folder.
std::string BesideProgram(const char* name)
{
    std::error_code ec;
    const std::string beside = ProgramFolder::Join(name);
    // The error_code overload reports a failed lookup as false instead of throwing; an empty
    // result means neither place has the file.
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
    return !path_.CurrentRoomName2().empty() ? path_.CurrentRoomName2() : path_.CurrentRoomName();
}

int WalkBinding::CurrentMapNode()
{
    // Passes both names, whereas CurrentRoomKey picks one. Callers must be ready for a negative
    // index.
    return Map().CurrentMapNode(path_.CurrentRoomName(), path_.CurrentRoomName2());
}

void WalkBinding::WalkTo(const std::string& typed)
{
    const std::string place(RoomTable::TrimBlanks(typed));
    // Blank input leaves the walk alone and does not wake the listeners.
    if (place.empty())
        return;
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
    // Runs the listeners synchronously in the order they were added. A listener must not call
    // AddListener, since growing the vector would invalidate this loop.
    for (auto& listener : listeners_)
        listener();
}

void WalkBinding::Print(const std::string& gbkLine)
{
    if (WalkWindow* window = Window())
        window->PrintLine(gbkLine);
}

void WalkBinding::SendCommandLine(const std::string& gbkLine)
{
    connection_.SendCommandLine(gbkLine.c_str());
}

bool WalkBinding::SetTimer(int periodMs)
{
    // Without a main window no timer runs and the walk waits.
    WalkWindow* window = Window();
    if (!window)
        return false;
    window->Timers().Start(kTimerId, periodMs);
    return true;
}

void WalkBinding::KillTimer()
{
    if (WalkWindow* window = Window())
        window->Timers().Kill(kTimerId);
}

void WalkBinding::ClearPendingExitWalk()
{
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

}  // namespace kestrin
