#include "kestrin/shell/UiSession.h"

#include "kestrin/shell/MainWnd.h"
#include "kestrin/shell/WalkBinding.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/EngineState.h"

UiSession::UiSession() : walk_(std::make_unique<WalkBinding>(*this))
{
    SetAutoPathHandler([this](const char* line) {
        const int taken = walk_->Path().AutoPathCommand(line);
        if (taken)
            walk_->Notify();
        return taken;
    });
}

UiSession::~UiSession() = default;

void UiSession::PrintText(const char* text)
{
    if (MainWindowHandle && text)
        MainWindowHandle->PrintLine(text);
}

void UiSession::OnConnected()
{
    SendLogin();
    SetConnected();
}

void UiSession::OnDisconnected()
{
    SceneEntered = 1;
    Disconnect();
    theEngine.InWorld = 0;
    ClearConnected();
}

void UiSession::Disconnect()
{
    theEngine.InWorld = 0;
    GameSession::Disconnect();
}

void UiSession::RouteText(const char* text)
{
    // Fight lines get their own view once the fight view is bound.
    PrintText(text);
}

void UiSession::OnLoginRefused(const char* text)
{
    PrintText(text);
    SceneEntered = 1;
    Disconnect();
}

void UiSession::EnterScene(const char* roomName, const char* roomId, const char*, int32_t fightRoom)
{
    walk_->Path().SetCurrentRoom(roomName ? roomName : "", roomId ? roomId : "");
    walk_->Path().AutoPathOnSceneEntered(roomName, roomId, fightRoom != 0);
    walk_->Notify();
    // Without a map scene the room is on screen as soon as it is known.
    if (!theEngine.map)
        SceneEntered = 1;
}

void UiSession::OnSelectionChanged()
{
    if (MainWindowHandle)
        MainWindowHandle->UpdateTargetButton();
}

void UiSession::ForgetPlayer()
{
    if (ClientClosing)
        return;
    walk_->Path().AutoPathCancel(false);
    walk_->Path().SetCurrentRoom("", "");
    walk_->Notify();
    SetPlayer(nullptr);
}
