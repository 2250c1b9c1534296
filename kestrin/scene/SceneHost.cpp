/*
 * Gives each query an empty answer and each command no effect, so scene code can call the host
 * without checking for one. TheSceneHost returns the host last set, or a shared fallback while
 * none is.
 */
#include "kestrin/scene/SceneHost.h"

namespace kestrin {

SceneHost::~SceneHost() = default;
bool SceneHost::HasObject(int32_t) { return false; }
int32_t SceneHost::ObjectInt(int32_t, const char*) { return 0; }
std::string SceneHost::ObjectString(int32_t, const char*) { return {}; }
// The argument is left unwritten, so callers must test the result before reading it.
bool SceneHost::SelectedObject(int32_t&) { return false; }
void SceneHost::SelectObject(int32_t) {}
bool SceneHost::RoomExits(std::vector<SceneExit>&) { return false; }
bool SceneHost::HasRoomExits() { return false; }
std::string SceneHost::RoomName() { return {}; }
void SceneHost::SendCommandLine(const std::string&) {}
void SceneHost::HidePopup() {}
bool SceneHost::IsBlockingWindowOpen() { return false; }
void SceneHost::OpenObjectMenu() {}
void SceneHost::SetCaption(const std::string&) {}
void SceneHost::ActivateGameView() {}
bool SceneHost::MousePosition(int&, int&) { return false; }
bool SceneHost::DispatchPaintMessages() { return false; }
void SceneHost::ArmBackgroundTimer() {}
bool SceneHost::AutoPathIsActive() { return false; }
void SceneHost::AutoPathCancel(int) {}
bool SceneHost::ReplayEffect(int) { return false; }

namespace {
SceneHost*& Current()
{
    static SceneHost* host = nullptr;
    return host;
}
SceneHost& Fallback()
{
    static SceneHost fallback;
    return fallback;
}
} // namespace

SceneHost& TheSceneHost()
{
    SceneHost* h = Current();
    return h ? *h : Fallback();
}

// Stores the bare pointer without owning it; a host must be replaced, or reset with null, before
// it is destroyed.
void SetSceneHost(SceneHost* host)
{
    Current() = host;
}

}  // namespace kestrin
