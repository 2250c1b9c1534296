#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

class Actor;
class FrameKey;
class OverlayCanvas;

// The actors of the current map: added and removed as people come and go,
// ticked, drawn by depth with their names, and hit by the mouse.
class ActorManager {
public:
    ActorManager();
    virtual ~ActorManager();
    static ActorManager* Current();

    // False when an actor of that object id is there already (the caller keeps it).
    bool AddActor(std::unique_ptr<Actor>& actor);
    void AddNpc(int32_t objectId);
    Actor* FindActor(int32_t objectId) const;
    void RemoveActor(int32_t objectId);
    bool SetMainCharacter(int32_t objectId, int32_t x, int32_t y);
    void RemoveMainCharacter();
    void SetActorState(int32_t objectId, int32_t state);
    // Map pixels; highlights the actor found unless it is the avatar.
    Actor* HitTest(int32_t x, int32_t y);
    void ClearHighlight(int32_t keptObjectId);
    // New label fonts: every name is measured again at its next frame.
    void ForgetLabelSizes();
    void UpdateAll();
    // UpdateHover, DrawActors, then UpdateAll.
    void DrawAll(uint32_t* view, int32_t pitch, OverlayCanvas* canvas);
    // The actor under the mouse highlighted and noted in the engine state.
    void UpdateHover();
    // The actors in view by depth with their names, as they stand.
    void DrawActors(uint32_t* view, int32_t pitch, OverlayCanvas* canvas);
    // What DrawActors would show now.
    void AddToKey(FrameKey& key);

    const std::vector<std::unique_ptr<Actor>>& Actors() const { return actors_; }

private:
    void CollectDrawn();
    static bool LowHealth(const Actor& a);

    std::vector<std::unique_ptr<Actor>> actors_;
    std::vector<Actor*> drawn_; // kept between frames to spare the allocation
};

}  // namespace kestrin
