/*
 * Fills a session with test objects directly, through string keys. Add puts an object into the
 * current room and sets its life values; MakePlayer then looks that object up and makes it the
 * session's player.
 */
#include "kestrin/fight/tests/FightWorld.h"

#include "kestrin/session/model/Character.h"

namespace kestrin {

WorldObject* FightWorld::Add(int32_t id, const std::string& gbkName, int32_t icon, bool isUser, int32_t hp,
                             int32_t effective, int32_t maximum)
{
    WorldObject* o = GetOrCreateObject(id, false, &CurrentRoom()); // all in one room, so they can be selected
    o->SetInt("object", id);
    o->SetString("name", gbkName);
    o->SetInt("icon", icon);
    o->SetInt("is_user", isUser ? 1 : 0);
    o->SetInt("hp", hp);
    o->SetInt("eff_hp", effective);
    o->SetInt("max_hp", maximum);
    return o;
}

// Needs an earlier Add with the same id; the hp values stay as Add set them.
void FightWorld::MakePlayer(int32_t id, int32_t mp, int32_t maxMp)
{
    WorldObject* o = FindObject(id);
    o->SetInt("mp", mp);
    o->SetInt("max_mp", maxMp);
    SetPlayer(static_cast<Character*>(o));
}

}  // namespace kestrin
