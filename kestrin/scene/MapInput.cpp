// Clicks and keys in the game view: walks, selection, the function keys.
#include "kestrin/scene/Map.h"

#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/scene/SceneHost.h"
#include "kestrin/scene/SceneSound.h"
#include "kestrin/scene/SceneText.h"

namespace kestrin {

// Hides the popup first, then leaves early when a blocking window is open or the player has
// fainted. Otherwise the exit under the click is recorded before the walk starts, and the
// selection is updated last.
void Map::OnLButtonDown(int32_t x, int32_t y)
{
    SceneHost& host = TheSceneHost();
    host.HidePopup();
    if (host.IsBlockingWindowOpen()) {
        SelectAt(x, y);
        ShowNotice("请先关闭窗口", 1200);
        PlaySceneSound(0);
        return;
    }
    EngineState& e = theEngine;
    MainCharacter* avatar = e.mainCharacter;
    // A fainted player can neither walk nor arm a walk for later.
    if (avatar && avatar->state == Actor::kFaint)
        return;
    // Each click that gets this far sets or clears the pending exit, so a click on plain ground
    // cancels an earlier walk to an exit.
    if (const MapEntry* exit = HitExit(x, y)) {
        walkToExit = true;
        targetExitName = FieldText(exit->name, 127);
    } else {
        walkToExit = false;
        targetExitName.clear();
    }
    if (avatar && (avatar->state == Actor::kStand || avatar->state == Actor::kWalk)) {
        if (host.AutoPathIsActive())
            host.AutoPathCancel(1);
        avatar->SetState(Actor::kWalk);
        avatar->WalkTo(x, y);
        // The marker is kept in map coordinates, so it stays on its spot of ground as the camera
        // moves: with cameraX 320, a click at x 50 gives markerX 370.
        markerX = e.cameraX + x;
        markerY = e.cameraY + y;
        markerExpiry = FrameClockNow() + 420;
        PlaySceneSound(0);
    }
    SelectAt(x, y);
}

void Map::OnRButtonUp(int32_t x, int32_t y)
{
    SelectAt(x, y);
    TheSceneHost().OpenObjectMenu();
}

// Picks in a fixed order: another actor, then a ground object, then the player's own avatar, then
// nothing. In fight mode 1 the selection is dropped without a hit test.
void Map::SelectAt(int32_t x, int32_t y)
{
    EngineState& e = theEngine;
    SceneHost& host = TheSceneHost();
    ActorManager* actors = ActorManager::Current();
    auto none = [&] {
        if (actors)
            actors->ClearHighlight(0);
        host.SelectObject(0);
    };
    if (e.FightMode == 1) {
        none();
        return;
    }
    const int32_t qx = e.cameraX + x, qy = e.cameraY + y;
    e.hoveredActor = actors ? actors->HitTest(qx, qy) : nullptr;
    Actor* hit = e.hoveredActor;
    if (hit && hit->kind != Actor::kAvatar) {
        const MainCharacter* avatar = e.mainCharacter;
        hit->StepToward(avatar ? avatar->x : 0, avatar ? avatar->y : 0);
        if (hit->state == Actor::kStand || hit->state == Actor::kWalk)
            hit->SetState(Actor::kStand);
        actors->ClearHighlight(hit->objectId);
        // NpcActor::CheckHighlight drops this mark once the host's selected id is no longer this
        // actor's, so the kind and the SelectObject call belong together.
        hit->kind = Actor::kHighlighted;
        host.SelectObject(hit->objectId);
        return;
    }
    if (ObjectLayer* layer = ObjectLayer::Current())
        if (const GroundObject* o = layer->HitTest(qx, qy)) {
            if (actors)
                actors->ClearHighlight(0);
            host.SelectObject(o->objectId);
            return;
        }
    // Just the avatar is left here, since other actors returned above. It comes after the ground
    // objects, so an item at the player's feet can still be picked.
    if (hit) {
        actors->ClearHighlight(0);
        host.SelectObject(hit->objectId);
        return;
    }
    none();
}

void Map::OnKeyDown(int key)
{
    EngineState& e = theEngine;
    if (key == kF3) {
        e.RunMode = !e.RunMode;
        UpdateCaption();
    } else if (key == kF5) {
        e.ShowFps = !e.ShowFps;
    } else if (key == kF8) {
        e.SoundEffectsOn = !e.SoundEffectsOn;
    }
}

void Map::OnKeyUp(int) {}

}  // namespace kestrin
