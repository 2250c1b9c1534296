#pragma once
#include "kestrin/view/AnimateSprite.h"
#include "kestrin/view/CanvasFont.h"
#include "kestrin/fight/DamageNumber.h"
#include "kestrin/fight/FightAction.h"
#include "kestrin/fight/FightActor.h"
#include "kestrin/fight/FightModelInfo.h"
#include "kestrin/fight/FightSlot.h"
#include "kestrin/view/SceneView.h"
#include "kestrin/view/XBitmap.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace kestrin {

class GameConnection;
class OverlayCanvas;
class PropertySet;

// The fight view: a fixed 384x320 battlefield with its background, two sides of
// fighters in formation, their poses, damage numbers, magic effects, a banner,
// name labels with health bars and the status panels.
class FightScene : public SceneView {
public:
    static constexpr int32_t kDamageSlots = 24;
    static constexpr int32_t kModels = 54;
    static constexpr int32_t kFlashMs = 180;

    // What the fight view asks of the ground objects and the windows; empty
    // hooks do nothing (and hit nothing).
    struct Hooks {
        std::function<void()> groundClear;
        std::function<void(int32_t x, int32_t y)> groundSetOrigin;
        std::function<void(uint32_t* view, int32_t pitch, OverlayCanvas* overlay)> groundDrawAll;
        std::function<int32_t(int32_t x, int32_t y)> groundHitTest; // object id, 0 for none
        std::function<void()> hidePopup;
        std::function<void()> openObjectMenu;
        std::function<void()> activateView;
    };

    // The session whose objects the fighters stand for.
    explicit FightScene(GameConnection* session = nullptr);
    ~FightScene() override;

    bool LoadInfoTable(const char* path);
    void LoadModels();
    bool EnterFight(const char* mapName);
    // The fight is over: queued actions and floating numbers go with it.
    void EndFight();

    bool AddFighter(int32_t objectId);
    bool AppendFighter(std::unique_ptr<FightActor> fighter);
    void PlaceFighter(int32_t objectId, int32_t side);
    FightActor* FindFighter(int32_t objectId) const;
    void RemoveFighter(int32_t objectId);
    void ClearFighters();
    void ClearSides();
    void QueueAction(int32_t attackerId, int32_t targetId, int32_t state, int32_t effectKind);
    void AddDamageNumber(int32_t x, int32_t y, int32_t value);
    void ClearDamageNumbers();
    void ShowBanner(const char* text, int32_t milliseconds);
    void FlashFighter(int32_t objectId);

    void Draw(uint32_t* view, int pitch, OverlayCanvas* overlay) override;
    void Update();
    void ProcessActions();
    void OnLButtonDown(int32_t x, int32_t y);
    void OnRButtonUp(int32_t x, int32_t y);
    void OnKeyDown(int32_t) {}
    FightActor* HitTestFighter(int32_t x, int32_t y) const;

    // The animation frame of a fighter this picture; a finished attack or spell
    // pose turns it back to standing.
    int32_t FrameFor(FightActor& fighter) const;

    Hooks hooks;

    const std::list<FightAction>& Actions() const { return actions_; }
    const std::vector<FightSlot>& Side(int32_t side) const { return side == 0 ? side0_ : side1_; }
    const std::vector<FightModelInfo>& Models() const { return models_; }
    const std::list<std::unique_ptr<FightActor>>& Fighters() const { return fighters_; }
    const DamageNumber& Damage(int32_t i) const { return damage_[i]; }
    const XBitmap& Background() const { return background_; }
    const char* BannerText() const { return banner_; }
    uint32_t BannerUntil() const { return bannerUntil_; }
    int32_t FlashedId() const { return flashedId_; }

private:
    struct Vitals {
        bool found = false;
        int32_t hp = 0, effective = 0, maximum = 0;
    };
    Vitals GetVitals(int32_t objectId) const;
    PropertySet* Selected() const;
    int32_t OwnId() const;
    const AnimateSprite* SheetFor(int32_t model) const;
    void DrawFighterLabel(OverlayCanvas& canvas, const FightActor& f, int32_t frameHeight);
    void DrawDamageNumbers(OverlayCanvas& canvas);
    void DrawBanner(OverlayCanvas& canvas);
    void DrawPanels(OverlayCanvas& canvas);
    void SelectAt(int32_t x, int32_t y);

    GameConnection* session_;
    std::list<FightAction> actions_;
    std::vector<FightSlot> side1_;
    std::vector<FightSlot> side0_;
    std::vector<FightModelInfo> models_;
    std::vector<std::unique_ptr<AnimateSprite>> sheets_;
    std::list<std::unique_ptr<FightActor>> fighters_;
    XBitmap background_;
    DamageNumber damage_[kDamageSlots];
    int32_t flashedId_ = 0;
    uint32_t flashUntil_ = 0;
    char banner_[48] = {};
    uint32_t bannerUntil_ = 0;
    CanvasFont damageFont_{"Arial", 18, true};
    CanvasFont bannerFont_{"SimSun", 20, true};
    CanvasFont panelFont_{"SimSun", 14, true};
};

// A health or mana bar on the overlay.
void DrawVitalsBar(OverlayCanvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height, int32_t current,
                   int32_t effective, int32_t maximum, bool blink, bool manaStyle);

}  // namespace kestrin
