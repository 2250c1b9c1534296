#pragma once
#include "kestrin/scene/SceneHost.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrin {

// A session and windows for scene tests: objects and exits set by the test,
// every command line, selection and window call recorded in order.
class RecordingSceneHost : public SceneHost {
public:
    struct Object {
        std::map<std::string, int32_t> ints;
        std::map<std::string, std::string> strings;
    };

    bool HasObject(int32_t id) override { return objects.count(id) != 0; }
    int32_t ObjectInt(int32_t id, const char* key) override;
    std::string ObjectString(int32_t id, const char* key) override;
    bool SelectedObject(int32_t& id) override;
    void SelectObject(int32_t id) override;
    bool RoomExits(std::vector<SceneExit>& out) override;
    bool HasRoomExits() override { return hasRoom && !exits.empty(); }
    std::string RoomName() override { return roomName; }
    void SendCommandLine(const std::string& line) override { lines.push_back(line); }
    void HidePopup() override { ++popupsHidden; }
    bool IsBlockingWindowOpen() override { return blocking; }
    void OpenObjectMenu() override { ++menusOpened; }
    void SetCaption(const std::string& title) override { caption = title; }
    void ActivateGameView() override { ++activations; }
    bool MousePosition(int& x, int& y) override;
    bool DispatchPaintMessages() override
    {
        ++paints;
        return false;
    }
    void ArmBackgroundTimer() override { ++timersArmed; }
    bool AutoPathIsActive() override { return autoPath; }
    void AutoPathCancel(int how) override { autoPathCancels.push_back(how); }
    bool ReplayEffect(int slot) override;

    // A person of the room as the session would hold it.
    void AddPerson(int32_t id, const std::string& name, int32_t icon, bool isUser = false);
    void AddExit(const std::string& id, const std::string& name, const std::string& dir);

    std::map<int32_t, Object> objects;
    bool hasRoom = true;
    std::vector<SceneExit> exits;
    std::string roomName;
    std::vector<std::string> lines;
    std::vector<int32_t> selections;
    int32_t selected = 0;
    bool mouseKnown = false;
    int mouseX = 0, mouseY = 0;
    bool blocking = false;
    bool autoPath = false;
    std::vector<int> autoPathCancels;
    int popupsHidden = 0, menusOpened = 0, activations = 0, paints = 0, timersArmed = 0;
    std::string caption;
    std::vector<int> effects;      // every slot asked to play
    std::set<int> failingSlots;    // slots that cannot play
};

}  // namespace kestrin
