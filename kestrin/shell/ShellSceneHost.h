#pragma once
// The scene's way to the session and the windows of this program: objects,
// exits and lines through the session, the pop-up panel, trade dialog,
// caption and timers through the main window of the moment.
#include "kestrin/scene/SceneHost.h"

namespace kestrin {

class UiSession;

class ShellSceneHost : public SceneHost {
public:
    explicit ShellSceneHost(UiSession& session) : session_(session) {}

    bool HasObject(int32_t id) override;
    int32_t ObjectInt(int32_t id, const char* key) override;
    std::string ObjectString(int32_t id, const char* key) override;
    bool SelectedObject(int32_t& id) override;
    void SelectObject(int32_t id) override;
    bool RoomExits(std::vector<SceneExit>& exits) override;
    bool HasRoomExits() override;
    std::string RoomName() override;
    void SendCommandLine(const std::string& line) override;

    void HidePopup() override;
    bool IsBlockingWindowOpen() override;
    void OpenObjectMenu() override;
    void SetCaption(const std::string& gbkTitle) override;
    void ActivateGameView() override;
    bool MousePosition(int& x, int& y) override;
    bool DispatchPaintMessages() override;
    void ArmBackgroundTimer() override;
    bool AutoPathIsActive() override;
    void AutoPathCancel(int how) override;
    bool ReplayEffect(int slot) override;

private:
    UiSession& session_;
};

}  // namespace kestrin
