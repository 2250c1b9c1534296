/*
 * Owns the actors on the map and takes them through each frame: find the one under the mouse, draw
 * those in view from back to front, then tick them. At most one actor is the avatar, and it is
 * made by replacing an ordinary actor with the same number. The engine state holds plain pointers
 * to the avatar and the hovered actor, so code that destroys an actor must clear them first.
 * Highlighting is kept in each actor's kind, which hit testing changes.
 */
#include "kestrin/scene/ActorManager.h"

#include "kestrin/scene/Actor.h"
#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/view/FrameKey.h"
#include "kestrin/scene/LabelFonts.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ModelSet.h"
#include "kestrin/scene/NpcActor.h"
#include "kestrin/view/OverlayCanvas.h"
#include "kestrin/scene/SceneHost.h"
#include "kestrin/view/ViewScale.h"

#include <algorithm>
#include <cstdlib>

namespace kestrin {

ActorManager::ActorManager()
{
    theEngine.mainCharacter = nullptr;
}

ActorManager::~ActorManager()
{
    RemoveMainCharacter();
    actors_.clear();
    theEngine.mainCharacter = nullptr;
    if (theEngine.hoveredActor)
        theEngine.hoveredActor = nullptr;
}

ActorManager* ActorManager::Current()
{
    return theEngine.actorManager;
}

// Takes ownership only when it returns true. A null pointer or a number already in the list is
// refused, and the caller's pointer is then left as it was. This check keeps numbers unique, which
// the searches by number rely on.
bool ActorManager::AddActor(std::unique_ptr<Actor>& actor)
{
    if (!actor || FindActor(actor->objectId))
        return false;
    if (const ModelSet* models = ModelSet::Current()) {
        // Starts from the actor's present box and lets the model set change it, so a box set by
        // the caller may be replaced here.
        int32_t box[4] = {actor->boxLeft, actor->boxTop, actor->boxRight, actor->boxBottom};
        models->GetCollisionBox(actor->modelId, box);
        actor->SetCollisionBox(box[0], box[1], box[2], box[3]);
    }
    actors_.push_back(std::move(actor));
    return true;
}

void ActorManager::AddNpc(int32_t objectId)
{
    auto npc = std::make_unique<NpcActor>();
    npc->SetCollisionBox(-8, -8, 8, 0);
    npc->objectId = objectId;
    // Used only when there is no map; otherwise the map supplies its standard point. Either way
    // the start is then moved by 32 in both directions.
    int32_t sx = 100, sy = 200;
    if (const Map* map = Map::Current())
        map->StandardPoint(sx, sy);
    sx += 32;
    sy += 32;
    npc->x = sx;
    npc->y = sy;
    SceneHost& host = TheSceneHost();
    if (host.HasObject(objectId)) {
        const int32_t icon = host.ObjectInt(objectId, "icon");
        // Icons outside 0 to 54 fall back to model 0.
        npc->modelId = icon < 0 || icon > 54 ? 0 : icon;
        npc->SetName(host.ObjectString(objectId, "name"));
        npc->isUser = host.ObjectInt(objectId, "is_user") != 0;
    }
    npc->direction = std::rand() % 4;
    npc->frameCounter = std::rand() % 240 + 100;
    npc->kind = Actor::kOrdinary;
    npc->labelWidth = -1;
    // Spreads newcomers out, so that they do not all stand on one point. The walk operation runs
    // until the actor is more than 100 away on either axis, with at most 500 tries in case it
    // cannot get that far.
    for (int i = 0; i < 500; ++i) {
        npc->OnWalk();
        if (std::abs(npc->x - sx) > 100 || std::abs(npc->y - sy) > 100)
            break;
    }
    // Set after the walk, so that the newcomer appears standing whatever state the loop left.
    npc->state = Actor::kStand;
    // AddActor takes a reference to a base pointer, so ownership moves into one first. If the
    // number is already taken, the new actor is destroyed when this function ends.
    std::unique_ptr<Actor> actor = std::move(npc);
    AddActor(actor);
}

Actor* ActorManager::FindActor(int32_t objectId) const
{
    for (const auto& a : actors_)
        if (a->objectId == objectId)
            return a.get();
    return nullptr;
}

void ActorManager::RemoveActor(int32_t objectId)
{
    for (auto it = actors_.begin(); it != actors_.end(); ++it)
        if ((*it)->objectId == objectId) {
            // The pointers must be compared and cleared before the erase, which destroys the actor
            // they refer to.
            if (theEngine.hoveredActor == it->get())
                theEngine.hoveredActor = nullptr;
            if (theEngine.mainCharacter == it->get())
                theEngine.mainCharacter = nullptr;
            actors_.erase(it);
            return;
        }
}

// Turns a listed actor into the avatar at the given position. The former avatar is removed, not
// made ordinary again, and that happens before the search. The number must therefore belong to
// another listed actor, and a failed call leaves no avatar at all.
bool ActorManager::SetMainCharacter(int32_t objectId, int32_t x, int32_t y)
{
    RemoveMainCharacter();
    auto it = std::find_if(actors_.begin(), actors_.end(), [&](const auto& a) { return a->objectId == objectId; });
    if (it == actors_.end()) {
        theEngine.mainCharacter = nullptr;
        DebugTrace("$tFail to set MainCharacter.............FAIL!\r\n");
        return false;
    }
    auto avatar = std::make_unique<MainCharacter>();
    const Actor& found = **it;
    // All values are copied while the old actor still exists, since the erase below ends its life.
    // The label width is not copied and stays -1, so the name is measured at the next draw.
    avatar->SetCollisionBox(found.boxLeft, found.boxTop, found.boxRight, found.boxBottom);
    avatar->objectId = found.objectId;
    avatar->name = found.name;
    avatar->frameCounter = found.frameCounter;
    avatar->direction = found.direction;
    avatar->state = found.state;
    avatar->modelId = found.modelId;
    avatar->isUser = found.isUser;
    avatar->kind = Actor::kAvatar;
    avatar->x = x;
    avatar->y = y;
    if (theEngine.hoveredActor == it->get())
        theEngine.hoveredActor = nullptr;
    // Has to come before AddActor, which would refuse the avatar while the old actor still holds
    // the same number.
    actors_.erase(it);
    // Kept because AddActor moves the owning pointer away, and the engine state still needs the
    // address.
    MainCharacter* raw = avatar.get();
    std::unique_ptr<Actor> actor = std::move(avatar);
    AddActor(actor);
    theEngine.mainCharacter = raw;
    DebugTrace("$tSuccess to set MainCharacter.............OK!\r\n");
    return true;
}

void ActorManager::RemoveMainCharacter()
{
    for (auto it = actors_.begin(); it != actors_.end(); ++it)
        if ((*it)->kind == Actor::kAvatar) {
            if (theEngine.hoveredActor == it->get())
                theEngine.hoveredActor = nullptr;
            actors_.erase(it);
            break;
        }
    theEngine.mainCharacter = nullptr;
}

void ActorManager::SetActorState(int32_t objectId, int32_t state)
{
    if (Actor* a = FindActor(objectId))
        a->SetState(state);
}

// Returns the first actor in list order whose 32 by 32 square above the foot holds the map point.
// A foot at (100, 100) covers x 84 to 115 and y 68 to 99. A hit also moves the highlight to that
// actor, unless it is the avatar. A miss changes nothing, so the last highlight stays.
Actor* ActorManager::HitTest(int32_t x, int32_t y)
{
    const EngineState& e = theEngine;
    for (const auto& a : actors_) {
        if (a->x < 0 || a->y < 0 || a->x > e.mapWidth || a->y > e.mapHeight)
            continue;
        if (x >= a->x - 16 && x < a->x + 16 && y >= a->y - 32 && y < a->y) {
            if (a->kind != Actor::kAvatar) {
                ClearHighlight(a->objectId);
                a->kind = Actor::kHighlighted;
            }
            return a.get();
        }
    }
    return nullptr;
}

void ActorManager::ForgetLabelSizes()
{
    for (const std::unique_ptr<Actor>& a : actors_)
        a->labelWidth = -1;
}

// Makes highlighted actors ordinary again, except the one with the given number. Zero keeps none.
void ActorManager::ClearHighlight(int32_t keptObjectId)
{
    for (const auto& a : actors_)
        if (a->kind == Actor::kHighlighted && !(keptObjectId != 0 && a->objectId == keptObjectId))
            a->kind = Actor::kOrdinary;
}

void ActorManager::UpdateAll()
{
    const EngineState& e = theEngine;
    // Ticks may add or remove nobody, but index to stay safe if they ever do.
    for (std::size_t i = 0; i < actors_.size(); ++i) {
        Actor* a = actors_[i].get();
        // The view reaches 384 by 320 from the camera, here with a margin of 80. That is wider
        // than the 50 used for drawing, so an actor near enough to be drawn ticks each time, while
        // distant ones tick only when the clock is a multiple of 5.
        const bool near = a->x > e.cameraX - 80 && a->x < e.cameraX + 464 && a->y > e.cameraY - 80 &&
                          a->y < e.cameraY + 400;
        if (a->kind == Actor::kAvatar || near || e.AnimationClock % 5 == 0)
            a->Tick();
    }
}

// The hover comes first because the name colours depend on it. Ticks come last, so positions do
// not change while the frame is drawn.
void ActorManager::DrawAll(uint32_t* view, int32_t pitch, OverlayCanvas* canvas)
{
    UpdateHover();
    DrawActors(view, pitch, canvas);
    UpdateAll();
}

void ActorManager::UpdateHover()
{
    EngineState& e = theEngine;
    int32_t mx = 0, my = 0;
    // Reset first, so that no number from an earlier frame remains when the mouse position is not
    // available.
    e.hoveredObjectId = 0;
    if (TheSceneHost().MousePosition(mx, my)) {
        ViewScale::ToView(mx, my, false);
        Actor* hovered = HitTest(mx + e.cameraX, my + e.cameraY);
        if (hovered && hovered->kind != Actor::kAvatar)
            e.hoveredObjectId = hovered->objectId;
    }
}

// Refills the list of actors in view, at most 512 of them. The pointers are borrowed and hold only
// until an actor is removed, so both users collect again before reading them.
void ActorManager::CollectDrawn()
{
    const EngineState& e = theEngine;
    drawn_.clear();
    for (const auto& a : actors_) {
        if (drawn_.size() >= 512)
            break;
        if (a->x > e.cameraX - 50 && a->x < e.cameraX + 434 && a->y > e.cameraY - 50 && a->y < e.cameraY + 370)
            drawn_.push_back(a.get());
    }
    // Lower feet are drawn later and so cover those behind. The stable sort keeps list order for
    // equal heights, so such actors do not swap places between frames.
    std::stable_sort(drawn_.begin(), drawn_.end(), [](const Actor* a, const Actor* b) { return a->y < b->y; });
}

bool ActorManager::LowHealth(const Actor& a)
{
    SceneHost& host = TheSceneHost();
    if (a.kind != Actor::kAvatar || !host.HasObject(a.objectId))
        return false;
    const int32_t maxHp = host.ObjectInt(a.objectId, "max_hp");
    // Works in 64 bits so that hp times 100 cannot overflow. The quotient is cut to a whole
    // percent: 259 of 1000 gives 25 and still counts as low, 260 does not. A maximum of zero is
    // never low.
    return maxHp > 0 && static_cast<int64_t>(host.ObjectInt(a.objectId, "hp")) * 100 / maxHp <= 25;
}

// Adds to the key what DrawActors uses to choose its picture: sprite, frame, place in the view,
// kind, name and label size. Anything new that changes the drawing must be added here too, or two
// different frames would give the same key.
void ActorManager::AddToKey(FrameKey& key)
{
    const EngineState& e = theEngine;
    CollectDrawn();
    const ModelSet* models = ModelSet::Current();
    key.Add(static_cast<const void*>(models)).Add(static_cast<const void*>(BoldLabelFont()));
    key.Add(int64_t{e.hoveredObjectId});
    // DrawActors takes its blink phase from the same clock and the same division by 180, so key
    // and picture change together.
    const uint32_t now = FrameClockNow();
    for (const Actor* a : drawn_) {
        const AnimateSprite* sprite = models ? models->FindModel(a->modelId) : nullptr;
        if (!sprite)
            continue;
        key.Add(static_cast<const void*>(sprite)).Add(int64_t{a->Frame(*models)});
        key.Add(int64_t{a->x - e.cameraX}).Add(int64_t{a->y - e.cameraY}).Add(int64_t{a->kind});
        key.Add(int64_t{a->objectId}).Add(int64_t{a->isUser}).Add(a->name);
        key.Add(int64_t{a->labelWidth}).Add(int64_t{a->labelHeight});
        // The avatar's name blinks on low health.
        if (LowHealth(*a))
            key.Add(int64_t{(now / 180) % 2 + 1});
    }
}

void ActorManager::DrawActors(uint32_t* view, int32_t pitch, OverlayCanvas* canvas)
{
    const EngineState& e = theEngine;
    CollectDrawn();
    const ModelSet* models = ModelSet::Current();
    const CanvasFont* font = BoldLabelFont();
    const uint32_t now = FrameClockNow();
    for (Actor* a : drawn_) {
        const AnimateSprite* sprite = models ? models->FindModel(a->modelId) : nullptr;
        if (!sprite)
            continue;
        const int32_t frame = a->Frame(*models);
        if (canvas) {
            canvas->SelectFont(font);
            // Measured only once, as the size is kept in the actor. SetName and ForgetLabelSizes
            // put back -1 to have it measured again.
            if (a->labelWidth < 0) {
                const CanvasSize size = canvas->TextExtent(a->name);
                a->labelWidth = size.width;
                a->labelHeight = size.height;
            }
        }
        const int32_t fw = sprite->FrameWidth(), fh = sprite->FrameHeight();
        // The sprite stands on the foot point: centred on x, with its bottom edge at y. With a 32
        // by 48 frame and the foot at (100, 100) in the view, drawing starts at (84, 52). A frame
        // of -1 skips the sprite but not the name.
        if (frame >= 0)
            sprite->DrawFrameBehind(frame, a->x - fw / 2 - e.cameraX, a->y - fh - e.cameraY, view, pitch);
        // Without a canvas only the sprites are drawn; the ring and the name need one.
        if (!canvas)
            continue;
        canvas->SetTransparentBackground(true);
        const bool lowHealth = LowHealth(*a);
        const int32_t vx = a->x - e.cameraX, vy = a->y - e.cameraY;
        if (a->kind == Actor::kHighlighted) {
            canvas->Ellipse({ViewScale::ToOverlayX(vx - 20), ViewScale::ToOverlayY(vy - 8),
                             ViewScale::ToOverlayX(vx + 20), ViewScale::ToOverlayY(vy + 6)},
                            {70, 210, 255}, 2);
        }
        // The order of the tests is the precedence. An actor under the mouse is usually
        // highlighted too and takes the hover colour; the highlight colour shows once the mouse
        // has moved off. The avatar turns red in odd phases while health is low: clock 200 gives
        // 200 / 180 = 1, red, and 400 gives 2, back to yellow.
        CanvasColor colour;
        if (a->kind == Actor::kAvatar)
            colour = lowHealth && (now / 180) % 2 == 1 ? CanvasColor{255, 80, 60} : CanvasColor{255, 236, 140};
        else if (a->objectId == e.hoveredObjectId)
            colour = {255, 200, 80};
        else if (a->kind == Actor::kHighlighted)
            colour = {80, 220, 255};
        else if (a->isUser)
            colour = {13, 240, 141};
        else
            colour = {212, 217, 248};
        canvas->SetTextColor(colour.red, colour.green, colour.blue);
        // Puts the name right above the sprite, centred on the foot's x, by going up from the foot
        // by the frame height and the label height.
        const int32_t left = vx - a->labelWidth / 2, top = vy - a->labelHeight - fh;
        canvas->DrawTextCentred({ViewScale::ToOverlayX(left), ViewScale::ToOverlayY(top),
                                 ViewScale::ToOverlayX(left + a->labelWidth),
                                 ViewScale::ToOverlayY(top + a->labelHeight)},
                                a->name);
    }
}

}  // namespace kestrin
