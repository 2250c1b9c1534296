#pragma once
// What the session's records do to the game view: the room's map or the
// fight view, actors, fighters and ground objects, the avatar and its place.
// Each step is skipped while the view object it needs is not there.
#include <cstdint>

namespace kestrin {

class Character;
class GameConnection;
class WorldObject;

class SceneHooks {
public:
    explicit SceneHooks(GameConnection& session) : session_(session) {}

    // Loads the room (or starts the fight view) and sends the player's place.
    void EnterScene(const char* roomName, const char* roomId, const char* arrival, int32_t fightRoom);
    void ExitsChanged();
    void ObjectEntered(WorldObject* object, int32_t isCharacter, int32_t fightRoom);
    void ObjectLeft(WorldObject* object, int32_t isCharacter, int32_t fightRoom);
    void ObjectChanged(WorldObject* object);
    void StatusChanged(WorldObject* object, int32_t kind, int32_t value);
    void CharacterChanged(Character* player);
    // A blow of the fight: the attack pose, the number over the victim and its sounds.
    void FightAction(WorldObject* attacker, WorldObject* victim, int32_t damage, int32_t hitKind,
                     const char* attackKind);
    // The shown value of a blow: -1 missed, -2 parried, 0 nothing, else the damage.
    static int32_t ShownDamage(int32_t damage, int32_t hitKind);

private:
    GameConnection& session_;
};

}  // namespace kestrin
