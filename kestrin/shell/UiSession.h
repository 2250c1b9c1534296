#pragma once
// The session bound to the windows: prints go to the main window's output,
// connecting sends the login line, a lost link forgets the player. Hooks
// of the scene, menus, pages and sound are left empty for now.
#include "kestrin/session/game/GameSession.h"

#include <memory>

class WalkBinding;

class UiSession : public GameSession {
public:
    UiSession();
    ~UiSession() override;
    void PrintText(const char* text) override;
    void OnConnected() override;
    void OnDisconnected() override;
    void Disconnect() override;
    void RouteText(const char* text) override;
    void OnLoginRefused(const char* text) override;
    void EnterScene(const char* roomName, const char* roomId, const char* arrival, int32_t fightRoom) override;
    void OnSelectionChanged() override;
    // After the connection closed.
    void ForgetPlayer();
    // The automatic walk and the map graph.
    WalkBinding& Walk() { return *walk_; }

private:
    std::unique_ptr<WalkBinding> walk_;
};
