/*
 * Turns session events into changes of the map scene or the fight scene, which are looked up
 * through globals at each call rather than kept. EnterScene switches between the two through
 * theEngine.FightMode, and the object handlers then pick actors, fighters or ground objects by the
 * flags they are given. The player's place is held in the player's record, and EnterScene and
 * ExitsChanged report it to the server after working it out.
 */
#include "kestrin/shell/SceneHooks.h"

#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/fight/FightActor.h"
#include "kestrin/fight/FightScene.h"
#include "kestrin/sound/GameSound.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/scene/SceneSound.h"
#include "kestrin/scene/SceneText.h"

#include <cstring>
#include <string>

namespace kestrin {

namespace {

FightScene* Fight()
{
    // Gives null both when no scene is set and when the scene is of another type, so callers test
    // the result.
    return dynamic_cast<FightScene*>(theEngine.fightScene);
}

int32_t IdOf(const WorldObject* object)
{
    // A null object becomes id 0, which lets FightAction queue a blow that has no known attacker
    // or victim.
    return object ? object->GetInt("object") : 0;
}

void SendPlace(GameConnection& session, int32_t x, int32_t y)
{
    // For x 100 and y 180 the line sent is "loc 0 100 180".
    const std::string line = "loc 0 " + std::to_string(x) + " " + std::to_string(y);
    session.SendCommandLine(line.c_str());
}

} // namespace

void SceneHooks::EnterScene(const char* roomName, const char* roomId, const char* arrival, int32_t fightRoom)
{
    // This place is sent as it stands for a fight room or when there is no map; otherwise the
    // map's arrival lookup gets to replace it.
    int32_t x = 100, y = 180;
    FightScene* fight = Fight();
    if (fightRoom) {
        if (fight)
            fight->EnterFight("city");
        theEngine.FightMode = 1;
        theGameSound.SetMusicVolume(1);
        if (fight)
            fight->ShowBanner("开战", 1600);
        PlaySceneSound(3);
    } else if (Map* map = Map::Current()) {
        // Copied before the map enters the new room and the fields are overwritten below, because
        // SetArrivalHints needs the room being left.
        const std::string prevId = FieldText(map->currentRoomId, 63);
        const std::string prevName = FieldText(map->currentRoomName, 63);
        map->EnterScene(roomId, roomName);
        // Read before the mode is cleared, since it decides below whether a whole fight is ended
        // or only its numbers are removed.
        const bool wasFighting = theEngine.FightMode != 0;
        theEngine.FightMode = 0;
        theGameSound.SetMusicVolume(0);
        if (fight) {
            // Leaving a fight takes its queued actions along; otherwise only the numbers go.
            if (wasFighting)
                fight->EndFight();
            else
                fight->ClearDamageNumbers();
        }
        // The order matters: exits are matched and hints set for the new room before the arrival
        // point is resolved, and FindEntryPoint is the fallback when that fails.
        map->MatchExits();
        map->SetArrivalHints(arrival, prevId.c_str(), prevName.c_str());
        if (!map->ResolveArrivalPoint(x, y))
            map->FindEntryPoint(arrival, x, y);
        if (Character* player = session_.Player()) {
            player->SetInt("x", x);
            player->SetInt("y", y);
        }
        // A null or empty id or name leaves the map's field as it is.
        if (roomId && *roomId)
            map->currentRoomId = FieldText(roomId, 63);
        if (roomName && *roomName)
            map->currentRoomName = FieldText(roomName, 63);
    } else {
        theEngine.FightMode = 0;
    }
    SendPlace(session_, x, y);
}

void SceneHooks::ExitsChanged()
{
    Map* map = Map::Current();
    if (!map)
        return;
    map->exitsUnmatched = true;
    map->MatchExits();
    Character* player = session_.Player();
    int32_t x = player ? player->GetInt("x") : 100;
    int32_t y = player ? player->GetInt("y") : 180;
    // Without a resolved point nobody is moved and nothing is sent. Otherwise the same x and y go
    // to the player's record, the avatar and the server, so that the three agree.
    if (!map->ResolveArrivalPoint(x, y))
        return;
    if (player) {
        player->SetInt("x", x);
        player->SetInt("y", y);
    }
    if (MainCharacter* avatar = theEngine.mainCharacter) {
        avatar->x = x;
        avatar->y = y;
        map->FollowAvatar();
    }
    SendPlace(session_, x, y);
}

void SceneHooks::ObjectEntered(WorldObject* object, int32_t isCharacter, int32_t fightRoom)
{
    const int32_t id = IdOf(object);
    if (!object)
        return;
    if (fightRoom) {
        const int32_t team = object->GetInt("team");
        // Team -1 means the object takes no side here: it is not made a fighter, and in a fight
        // room it gets no actor or ground object either.
        if (FightScene* fight = Fight(); fight && team != -1) {
            fight->AddFighter(id);
            fight->PlaceFighter(id, team);
        }
        return;
    }
    if (isCharacter) {
        ActorManager* actors = ActorManager::Current();
        if (!actors)
            return;
        actors->AddNpc(id);
        Character* player = session_.Player();
        // The player is recognised by being the same object as the session's, and is added like
        // other characters before being made the main character. The view follows only after that,
        // once the avatar has its place.
        if (player && object == player) {
            actors->SetMainCharacter(id, player->GetInt("x"), player->GetInt("y"));
            if (Map* map = Map::Current())
                map->FollowAvatar();
        }
        return;
    }
    // Only a fight going on in the room lies on the ground; items are listed on the map page.
    if (object->GetInt("is_fightroom"))
        if (ObjectLayer* layer = ObjectLayer::Current())
            layer->AddObject(id);
}

void SceneHooks::ObjectLeft(WorldObject* object, int32_t isCharacter, int32_t fightRoom)
{
    const int32_t id = IdOf(object);
    // Three cases: a character outside a fight leaves the actors, one in a fight room leaves the
    // fighters, and anything else leaves the ground whatever fightRoom says.
    if (isCharacter && !fightRoom) {
        if (ActorManager* actors = ActorManager::Current())
            actors->RemoveActor(id);
    } else if (isCharacter) {
        if (FightScene* fight = Fight())
            fight->RemoveFighter(id);
    } else if (ObjectLayer* layer = ObjectLayer::Current()) {
        layer->RemoveObject(id);
    }
}

void SceneHooks::ObjectChanged(WorldObject* object)
{
    if (!object)
        return;
    const int32_t id = IdOf(object);
    // No character flag is passed here, so the object's own type decides between actor or fighter
    // and ground object.
    if (dynamic_cast<Character*>(object)) {
        if (ActorManager* actors = ActorManager::Current()) {
            if (Actor* a = actors->FindActor(id)) {
                a->SetName(object->GetString("name"));
                a->modelId = object->GetInt("icon");
            }
        } else if (FightScene* fight = Fight()) {
            if (FightActor* f = fight->FindFighter(id)) {
                const std::string name = FieldText(object->GetString("name"), 31);
                // The name is a fixed array and memcpy adds no terminator; zeroing all of it first
                // also removes the tail of a longer old name.
                std::memset(f->name, 0, sizeof f->name);
                std::memcpy(f->name, name.data(), name.size());
                f->model = object->GetInt("icon");
            }
        }
        return;
    }
    if (ObjectLayer* layer = ObjectLayer::Current())
        if (GroundObject* g = layer->FindObject(id)) {
            g->name = FieldText(object->GetString("name"), 63);
            g->icon = object->GetInt("icon");
            g->labelWidth = -1;
        }
}

void SceneHooks::StatusChanged(WorldObject* object, int32_t kind, int32_t value)
{
    const int32_t id = IdOf(object);
    // A nonzero value concerns the fight scene and counts only for kind 1; a zero value sets the
    // pose of a map actor instead. Kind 1 therefore has a meaning on both paths.
    if (value) {
        FightScene* fight = Fight();
        if (kind != 1 || !fight)
            return;
        fight->QueueAction(id, id, 4, -1);
        Character* player = session_.Player();
        if (!player || !object)
            return;
        if (object == player)
            fight->ShowBanner("败阵", 1400);
        else if (player->GetInt("team") != -1 && object->GetInt("team") != -1 &&
                 player->GetInt("team") != object->GetInt("team"))
            fight->ShowBanner("得手", 1200);
        return;
    }
    ActorManager* actors = ActorManager::Current();
    if (!actors)
        return;
    // Indexed by kind, so the order is fixed: kind 2 gives kSleep. The range test below keeps
    // other kinds from reading past the array.
    static constexpr int32_t kStates[] = {Actor::kStand, Actor::kFaint, Actor::kSleep, Actor::kSit};
    if (kind >= 0 && kind <= 3)
        actors->SetActorState(id, kStates[kind]);
}

void SceneHooks::CharacterChanged(Character* player)
{
    if (!player)
        return;
    int32_t model = player->GetInt("icon");
    // Models run from 0 to 54 for the avatar; 55 or -1 falls back to 0.
    if (model < 0 || model > 54)
        model = 0;
    if (MainCharacter* avatar = theEngine.mainCharacter) {
        avatar->modelId = model;
        avatar->SetName(player->GetString("name"));
    }
    NoteLevel(player->GetInt("level"));
}

int32_t SceneHooks::ShownDamage(int32_t damage, int32_t hitKind)
{
    // The miss is tested first and the hit kind outranks the amount: damage 500 with kind 1 gives
    // -1, and damage -1 with kind 2 is still a miss. With kind 0, -7 gives 0 and 500 stays 500.
    if (hitKind == 1 || damage == -1)
        return -1;
    if (hitKind == 2 || damage == -2)
        return -2;
    return damage <= 0 ? 0 : damage;
}

void SceneHooks::FightAction(WorldObject* attacker, WorldObject* victim, int32_t damage, int32_t hitKind,
                             const char* attackKind)
{
    static const struct {
        const char* kind;
        int32_t animation;
    } kAnimations[] = {{"sword", 1}, {"whip", 2}, {"blade", 3}, {"staff", 4}, {"club", 4}};
    // Stays 0 for a null or unlisted attack kind; staff and club share animation 4.
    int32_t animation = 0;
    for (const auto& a : kAnimations)
        if (attackKind && std::strcmp(attackKind, a.kind) == 0)
            animation = a.animation;
    FightScene* fight = Fight();
    if (fight)
        fight->QueueAction(IdOf(attacker), IdOf(victim), 1, animation);
    if (!victim || !fight)
        return;
    const int32_t shown = ShownDamage(damage, hitKind);
    FightActor* fighter = fight->FindFighter(IdOf(victim));
    // A blow worth 0 leaves no number, but its attack pose is already queued. Values -1 and -2 go
    // on to AddDamageNumber and stop before the flash and sounds.
    if (fighter && shown == 0)
        return;
    if (fighter)
        fight->AddDamageNumber(fighter->x, fighter->y, shown);
    if (shown > 0) {
        if (fighter)
            fight->FlashFighter(IdOf(victim));
        PlaySceneSound(2);
        // A very large blow plays both sounds: 1200000 plays 2 and then 3, while 999999 plays only
        // 2.
        if (shown >= 1000000)
            PlaySceneSound(3);
    }
}

}  // namespace kestrin
