/*
 * Answers the scene's questions from plain fields a test fills beforehand, and notes what the
 * scene asks for. AddPerson and AddExit fill the same tables that the lookups read, and a missing
 * object or key yields zero or an empty string.
 */
#include "kestrin/scene/tests/RecordingSceneHost.h"

namespace kestrin {

int32_t RecordingSceneHost::ObjectInt(int32_t id, const char* key)
{
    // Uses find because indexing would create the object, and HasObject would then report it.
    auto o = objects.find(id);
    if (o == objects.end())
        return 0;
    auto v = o->second.ints.find(key);
    return v == o->second.ints.end() ? 0 : v->second;
}

std::string RecordingSceneHost::ObjectString(int32_t id, const char* key)
{
    auto o = objects.find(id);
    if (o == objects.end())
        return {};
    auto v = o->second.strings.find(key);
    return v == o->second.strings.end() ? std::string() : v->second;
}

bool RecordingSceneHost::SelectedObject(int32_t& id)
{
    // Id 0 means no selection; the caller's id is then left untouched.
    if (selected == 0)
        return false;
    id = selected;
    return true;
}

void RecordingSceneHost::SelectObject(int32_t id)
{
    selected = id;
    selections.push_back(id);
}

bool RecordingSceneHost::RoomExits(std::vector<SceneExit>& out)
{
    if (!hasRoom || exits.empty())
        return false;
    out = exits;
    return true;
}

bool RecordingSceneHost::MousePosition(int& x, int& y)
{
    if (!mouseKnown)
        return false;
    x = mouseX;
    y = mouseY;
    return true;
}

bool RecordingSceneHost::ReplayEffect(int slot)
{
    // Noted before the outcome is decided, so slots set to fail are listed too.
    effects.push_back(slot);
    return failingSlots.count(slot) == 0;
}

void RecordingSceneHost::AddPerson(int32_t id, const std::string& name, int32_t icon, bool isUser)
{
    Object& o = objects[id];
    o.ints["object"] = id;
    o.ints["icon"] = icon;
    o.ints["is_user"] = isUser ? 1 : 0;
    o.strings["name"] = name;
}

void RecordingSceneHost::AddExit(const std::string& id, const std::string& name, const std::string& dir)
{
    exits.push_back({id, name, dir});
}

}  // namespace kestrin
