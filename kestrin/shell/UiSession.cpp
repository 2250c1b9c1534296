#include "kestrin/shell/UiSession.h"

#include "kestrin/shell/MainWnd.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/EngineState.h"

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

void UiSession::EnterScene(const char*, const char*, const char*, int32_t)
{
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
    SetPlayer(nullptr);
}
