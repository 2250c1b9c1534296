/*
 * Answers the scene's questions and carries out its requests by forwarding them to the session or
 * to the main window. Object, room, command and walk calls go through session_, while the pop-up,
 * caption, focus, mouse and timer calls read MainWindowHandle afresh each time and do nothing, or
 * return false, when it is null. No state is cached here, so an answer holds only for the moment
 * of the call.
 */
#include "kestrin/shell/ShellSceneHost.h"

#include "kestrin/session/model/Room.h"
#include "kestrin/shell/GameWnd.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/menus/qt/TradeDlg.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/sound/GameSound.h"
#include "kestrin/walk/qt/WalkBinding.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/TimerSet.h"

#include <QApplication>
#include <QCursor>

namespace kestrin {
using namespace ::platform;

bool ShellSceneHost::HasObject(int32_t id)
{
    return session_.FindObject(id) != nullptr;
}

int32_t ShellSceneHost::ObjectInt(int32_t id, const char* key)
{
    const WorldObject* o = session_.FindObject(id);
    // An unknown id and a null key both give 0, just like a stored 0; HasObject tells a missing
    // object from a zero value.
    return o && key ? o->GetInt(key) : 0;
}

std::string ShellSceneHost::ObjectString(int32_t id, const char* key)
{
    const WorldObject* o = session_.FindObject(id);
    return o && key ? o->GetString(key) : std::string();
}

bool ShellSceneHost::SelectedObject(int32_t& id)
{
    WorldObject* o = session_.GetSelectedObject();
    // id stays untouched when nothing is selected, so a caller must check the result before
    // reading it.
    if (!o)
        return false;
    id = o->GetInt("object");
    return true;
}

void ShellSceneHost::SelectObject(int32_t id)
{
    session_.SelectObject(id);
}

bool ShellSceneHost::RoomExits(std::vector<SceneExit>& exits)
{
    // Cleared before the player check, so a false return leaves an empty list instead of the exits
    // of an earlier room.
    exits.clear();
    if (!session_.Player())
        return false;
    for (const auto& e : session_.CurrentRoom().Exits())
        exits.push_back({e->GetString("id"), e->GetString("name"), e->GetString("dir")});
    return true;
}

bool ShellSceneHost::HasRoomExits()
{
    return session_.Player() && !session_.CurrentRoom().Exits().empty();
}

std::string ShellSceneHost::RoomName()
{
    return session_.CurrentRoom().GetString("name");
}

void ShellSceneHost::SendCommandLine(const std::string& line)
{
    session_.SendCommandLine(line.c_str());
}

void ShellSceneHost::HidePopup()
{
    if (MainWindowHandle)
        MainWindowHandle->ShowPopup(false, false);
}

bool ShellSceneHost::IsBlockingWindowOpen()
{
    MainWnd* w = MainWindowHandle;
    return w && (w->IsPopupVisible() || (w->Trade() && w->Trade()->isVisible()));
}

void ShellSceneHost::OpenObjectMenu()
{
    session_.OpenObjectMenu();
}

void ShellSceneHost::SetCaption(const std::string& gbkTitle)
{
    if (MainWindowHandle)
        MainWindowHandle->setWindowTitle(QtText::FromGbk(gbkTitle));
}

void ShellSceneHost::ActivateGameView()
{
    if (MainWindowHandle && MainWindowHandle->View())
        MainWindowHandle->View()->setFocus();
}

bool ShellSceneHost::MousePosition(int& x, int& y)
{
    GameWnd* view = MainWindowHandle ? MainWindowHandle->View() : nullptr;
    if (!view)
        return false;
    // QCursor works in screen coordinates; after mapping, a pointer left of or above the view
    // gives negative values.
    const QPoint p = view->mapFromGlobal(QCursor::pos());
    x = p.x();
    y = p.y();
    return true;
}

bool ShellSceneHost::DispatchPaintMessages()
{
    if (!QApplication::instance())
        return false;
    // Only paints: input waits until the load is over.
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return true;
}

void ShellSceneHost::ArmBackgroundTimer()
{
    if (MainWindowHandle)
        MainWindowHandle->Timers().Start(MainWnd::kSceneSlice, 1);
}

bool ShellSceneHost::AutoPathIsActive()
{
    return session_.Walk().Path().AutoPathIsActive();
}

void ShellSceneHost::AutoPathCancel(int how)
{
    // Any non-zero how becomes true. Notify comes after the cancel so that listeners read the
    // walk's new state.
    session_.Walk().Path().AutoPathCancel(how != 0);
    session_.Walk().Notify();
}

bool ShellSceneHost::ReplayEffect(int slot)
{
    GameSound& s = theGameSound;
    return s.ReplayEffect(slot, s.x, s.y, s.z, 0) != 0;
}

}  // namespace kestrin
