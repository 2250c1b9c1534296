#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// One exit of the current room as the server gave it.
struct SceneExit {
    std::string id, name, dir;
};

// What the scene asks of the session and the windows. The program binds its own
// host; the default one answers as if there were no session and no windows.
class SceneHost {
public:
    virtual ~SceneHost();

    // The server objects, by id; a missing property reads as 0 or "".
    virtual bool HasObject(int32_t id);
    virtual int32_t ObjectInt(int32_t id, const char* key);
    virtual std::string ObjectString(int32_t id, const char* key);
    // The selected object's "object" value; false when nothing is selected.
    virtual bool SelectedObject(int32_t& id);
    virtual void SelectObject(int32_t id);
    // The current room's exits in their order; false when there is no room or exit list.
    virtual bool RoomExits(std::vector<SceneExit>& exits);
    virtual bool HasRoomExits();
    virtual std::string RoomName();
    // A command line for the server ("go 0 north"); the player's id goes in front there.
    virtual void SendCommandLine(const std::string& line);

    virtual void HidePopup();
    // The pop-up panel or the trade dialog is showing.
    virtual bool IsBlockingWindowOpen();
    virtual void OpenObjectMenu();
    virtual void SetCaption(const std::string& gbkTitle);
    virtual void ActivateGameView();
    // The mouse in the game view's client pixels; false when unknown.
    virtual bool MousePosition(int& x, int& y);
    // Paints what waits to be painted; true when an application object exists.
    virtual bool DispatchPaintMessages();
    // Arms the window timer that calls Map::RenderBackgroundSlice after 1 ms.
    virtual void ArmBackgroundTimer();
    virtual bool AutoPathIsActive();
    virtual void AutoPathCancel(int how);
    // Plays an effect slot again; false when it cannot play.
    virtual bool ReplayEffect(int slot);
};

SceneHost& TheSceneHost();
// null brings back the default host.
void SetSceneHost(SceneHost* host);

}  // namespace kestrin
