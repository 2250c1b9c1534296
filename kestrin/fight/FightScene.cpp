/*
 * Runs and draws a fight between two sides on a 384 by 320 picture. LoadInfoTable fills the models
 * and sheets; EnterFight resets the scene, then fighters are added, placed on a side and given
 * queued actions. Draw also drives time: after painting the picture, fighters, labels, numbers,
 * banner and panels it calls Update, which starts waiting actions and advances the ticks.
 * Fighters, slots and actions are tied together by object id, while health and selection are read
 * from the session at each drawing.
 */
#include "kestrin/fight/FightScene.h"

#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/WorldObject.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/fight/MagicTable.h"
#include "kestrin/view/OverlayCanvas.h"
#include "kestrin/view/ResourceFile.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrin {
using namespace ::platform;

namespace {

constexpr int32_t kViewW = 384;
constexpr int32_t kViewH = 320;

// The process-wide counter that spreads the damage numbers.
int32_t theDamageSpread = 0;

bool Scaled()
{
    const DisplayState& d = theDisplayState;
    return d.scaledInterface || d.displayMode == 2 || d.displayMode == 3;
}

// Turns a picture coordinate into a text layer one: with a view 768 wide, 100 becomes 200. A view
// width of zero or less leaves the value as it is.
int32_t ScaleX(int32_t v)
{
    return Scaled() && theDisplayState.viewWidth > 0 ? MulDiv(v, theDisplayState.viewWidth, kViewW) : v;
}

int32_t ScaleY(int32_t v)
{
    return Scaled() && theDisplayState.viewHeight > 0 ? MulDiv(v, theDisplayState.viewHeight, kViewH) : v;
}

// Window pixels of the text layer: the view size when scaled, else the picture's.
CanvasSize WindowSize()
{
    if (Scaled())
        return {theDisplayState.viewWidth, theDisplayState.viewHeight};
    return {kViewW, kViewH};
}

// Switches every 180 clock units: off from 0 to 179, on from 180 to 359.
bool Blinking()
{
    return (FrameClockNow() / 180) % 2 == 1;
}

// The division drops the fraction, so 259 of 1000 still counts as low and 260 does not. The 64-bit
// parameters keep hp * 100 from overflowing.
bool Low(int64_t hp, int64_t maximum)
{
    return maximum > 0 && hp * 100 / maximum <= 25;
}

// The four numbers are read one after another from where FindKey leaves the file, so the order of
// these reads is the file format.
void ReadSection(ResourceFile& f, const char* key, FightModelInfo::Section& s)
{
    f.FindKey(key);
    s.firstFrame = f.ReadInt();
    s.framesPerCycle = f.ReadInt();
    s.ticksPerFrame = f.ReadInt();
    s.unused = f.ReadInt();
}

// The casts give null for a missing font or one of another class, so the result is null when
// neither font fits.
const CanvasFont* LabelFont()
{
    if (auto* bold = dynamic_cast<const CanvasFont*>(theEngine.LabelFontBold))
        return bold;
    return dynamic_cast<const CanvasFont*>(theEngine.LabelFont);
}

} // namespace

FightScene::FightScene(GameConnection* session) : session_(session) {}

FightScene::~FightScene() = default;

// Fails only when the list cannot be opened or its count is out of range, and then no models are
// left. A model without a fight.txt keeps zero sections, and trouble in LoadModels does not change
// the result.
bool FightScene::LoadInfoTable(const char* path)
{
    models_.clear();
    ResourceFile list;
    if (!list.Open(path)) {
        DebugTrace("$tFailed to load Fight Animated InfoTable: %s .....FAIL!\r\n", path);
        return false;
    }
    const int32_t count = list.GetInt("nums");
    // The count comes from the file, so it is bounded before it decides how much memory is taken.
    if (count < 0 || count > 100000) {
        DebugTrace("$tFailed to load Fight Animated InfoTable: %s .....FAIL!\r\n", path);
        return false;
    }
    models_.resize(static_cast<std::size_t>(count));
    // FrameFor finds a model by its position in this list, not by its id, so the order of the
    // records matters.
    for (FightModelInfo& m : models_) {
        m.id = list.GetInt("id");
        char name[256] = {};
        list.GetString("path", name, sizeof name);
        TextCodec::CopyField(m.path, sizeof m.path, name);
    }
    for (FightModelInfo& m : models_) {
        ResourceFile table;
        if (!table.Open((std::string("GameData\\Fight\\") + m.path + "\\fight.txt").c_str()))
            continue;
        ReadSection(table, "defense", m.defense);
        ReadSection(table, "attack", m.attack);
        ReadSection(table, "magic", m.magic);
        ReadSection(table, "faint", m.faint);
    }
    LoadModels();
    return true;
}

// Sheets are matched by id in SheetFor, unlike the models. A sheet stays in the list whatever its
// Load returns.
void FightScene::LoadModels()
{
    sheets_.clear();
    ResourceFile list;
    if (!list.Open("GameData\\Fight\\Model.txt")) {
        DebugTrace("$tFailed to load fight animate.............FAIL!\r\n");
        return;
    }
    const int32_t count = std::clamp(list.GetInt("nums"), 0, 100000);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = list.GetInt("id");
        char name[256] = {};
        list.GetString("path", name, sizeof name);
        auto sheet = std::make_unique<AnimateSprite>();
        sheet->Load((std::string("GameData\\Fight\\") + name + "\\fight.ini").c_str());
        sheet->id = id;
        sheets_.push_back(std::move(sheet));
    }
}

// Fighters and sides are cleared whether or not the picture loads. On failure the result is false,
// InWorld is left as it was and the view is not activated by this call.
bool FightScene::EnterFight(const char* mapName)
{
    EngineState& e = theEngine;
    e.mapWidth = kViewW;
    e.mapHeight = kViewH;
    e.cameraX = e.cameraY = 0;
    char path[512];
    // Picks Fight0.png or Fight1.png at random.
    std::snprintf(path, sizeof path, "GameData\\Fight\\map\\%s\\Fight%d.png", mapName ? mapName : "", std::rand() % 2);
    // Loading into a local picture first keeps background_ intact if the file cannot be read.
    XBitmap picture;
    const bool loaded = picture.LoadPng(path);
    if (loaded)
        background_ = std::move(picture);
    if (hooks.groundClear)
        hooks.groundClear();
    if (hooks.groundSetOrigin)
        hooks.groundSetOrigin(200, 300);
    ClearFighters();
    ClearSides();
    if (!loaded) {
        // The world stays entered: the fight goes on over the picture it had, or black.
        DebugTrace("$tFail to load fight map.............FAIL!\r\n");
        return false;
    }
    e.InWorld = 1;
    if (hooks.activateView)
        hooks.activateView();
    return true;
}

// Drops waiting actions, numbers and the flash. Fighters and sides stay until they are removed or
// EnterFight clears them.
void FightScene::EndFight()
{
    actions_.clear();
    ClearDamageNumbers();
}

// Copies what the view needs from the session's object; an id the session does not know, or one
// already in the fight, gives false.
bool FightScene::AddFighter(int32_t objectId)
{
    WorldObject* object = session_ ? session_->FindObject(objectId) : nullptr;
    if (!object)
        return false;
    auto f = std::make_unique<FightActor>();
    f->objectId = objectId;
    const int32_t icon = object->GetInt("icon");
    // The icon serves as the model number, and one outside 0 to kModels - 1 falls back to model 0.
    f->model = icon >= 0 && icon < kModels ? icon : 0;
    TextCodec::CopyField(f->name, sizeof f->name, object->GetString("name"));
    f->isUser = object->GetInt("is_user") != 0;
    // A provisional spot, replaced once PlaceFighter assigns a side.
    f->x = f->homeX = 100;
    f->y = f->homeY = 200;
    return AppendFighter(std::move(f));
}

// Takes ownership; a rejected fighter is destroyed on return. Refusing a second fighter with the
// same id keeps FindFighter unambiguous.
bool FightScene::AppendFighter(std::unique_ptr<FightActor> fighter)
{
    if (!fighter || FindFighter(fighter->objectId))
        return false;
    fighters_.push_back(std::move(fighter));
    return true;
}

// Does nothing for an unknown fighter or one that already has a slot, so an id stands on one side
// at most. The sixth fighter of side 1 has index 5: rank 1 and row 1, which puts it at x 324, y
// 230.
void FightScene::PlaceFighter(int32_t objectId, int32_t side)
{
    FightActor* f = FindFighter(objectId);
    auto has = [objectId](const std::vector<FightSlot>& s) {
        return std::any_of(s.begin(), s.end(), [objectId](const FightSlot& slot) { return slot.objectId == objectId; });
    };
    if (!f || has(side0_) || has(side1_))
        return;
    static constexpr int32_t kRows[4] = {200, 230, 170, 260};
    std::vector<FightSlot>& slots = side == 0 ? side0_ : side1_;
    const std::size_t index = slots.size();
    // A fifth or later fighter of a side stands in a second rank behind the first.
    const int32_t rank = static_cast<int32_t>(index / 4);
    const int32_t x = side == 0 ? 100 - 40 * rank : 284 + 40 * rank;
    const int32_t y = kRows[index % 4];
    slots.push_back({objectId, x, y});
    f->x = f->homeX = x;
    f->y = f->homeY = y;
    f->direction = side == 0 ? 0 : 1;
}

FightActor* FightScene::FindFighter(int32_t objectId) const
{
    for (const auto& f : fighters_)
        if (f->objectId == objectId)
            return f.get();
    return nullptr;
}

// Destroys the fighter, so pointers obtained from FindFighter are invalid afterwards. One slot at
// most can match, hence the return once side 1 had it.
void FightScene::RemoveFighter(int32_t objectId)
{
    auto f = std::find_if(fighters_.begin(), fighters_.end(), [objectId](const auto& a) { return a->objectId == objectId; });
    if (f != fighters_.end())
        fighters_.erase(f);
    auto bySlot = [objectId](const FightSlot& s) { return s.objectId == objectId; };
    auto s1 = std::find_if(side1_.begin(), side1_.end(), bySlot);
    if (s1 != side1_.end()) {
        side1_.erase(s1);
        return;
    }
    auto s0 = std::find_if(side0_.begin(), side0_.end(), bySlot);
    if (s0 != side0_.end())
        side0_.erase(s0);
}

void FightScene::ClearFighters()
{
    fighters_.clear();
    ClearDamageNumbers();
}

void FightScene::ClearSides()
{
    side0_.clear();
    side1_.clear();
}

// Nothing is checked here; ProcessActions looks the fighters up on each update and holds the
// action until both are present and free.
void FightScene::QueueAction(int32_t attackerId, int32_t targetId, int32_t state, int32_t effectKind)
{
    actions_.push_back({attackerId, targetId, state, effectKind});
}

void FightScene::AddDamageNumber(int32_t x, int32_t y, int32_t value)
{
    if (value == 0)
        return;
    // Takes the first free slot; if all are in use, the number with the fewest frames left is
    // replaced.
    DamageNumber* slot = nullptr;
    for (DamageNumber& d : damage_)
        if (d.life <= 0) {
            slot = &d;
            break;
        }
    if (!slot) {
        slot = &damage_[0];
        for (DamageNumber& d : damage_)
            if (d.life < slot->life)
                slot = &d;
    }
    // Successive numbers are shifted so that hits on one fighter do not cover each other. Counter
    // value 1 gives spread 1 and rise 1, so 14 pixels left and 5 up; the pattern repeats after 20
    // numbers. Adding 5 and 4 keeps the remainders from being negative.
    const int32_t c = ++theDamageSpread;
    const int32_t spread = ((c % 5) + 5) % 5, rise = ((c % 4) + 4) % 4;
    slot->x = x + 14 * (spread - 2);
    slot->y = y - 5 * rise;
    slot->value = value;
    // 4999 is normal and lasts 42 drawn frames, 5000 is large with 48, and 1000000 is huge with
    // 56. Dodge and parry, being negative, are normal.
    slot->kind = value >= 1000000 ? 2 : value >= 5000 ? 1 : 0;
    slot->life = slot->kind == 2 ? 56 : slot->kind == 1 ? 48 : 42;
}

// Also ends a running flash, so ClearFighters and EndFight need not do it themselves.
void FightScene::ClearDamageNumbers()
{
    for (DamageNumber& d : damage_)
        d = DamageNumber{};
    flashedId_ = 0;
    flashUntil_ = 0;
}

// Replaces a banner still on show; null or empty text leaves it alone. A time under 2000 becomes
// 2200, so 1999 lasts longer than 2000 does.
void FightScene::ShowBanner(const char* text, int32_t milliseconds)
{
    if (!text || !*text)
        return;
    if (milliseconds < 2000)
        milliseconds = 2200;
    TextCodec::CopyField(banner_, sizeof banner_, text);
    bannerUntil_ = FrameClockNow() + static_cast<uint32_t>(milliseconds);
}

// One fighter flashes at a time; a new call moves the flash and restarts its time.
void FightScene::FlashFighter(int32_t objectId)
{
    flashedId_ = objectId;
    flashUntil_ = FrameClockNow() + kFlashMs;
}

// Expects map coordinates. The box is 32 by 32 and stands on the foot point: a fighter at (100,
// 200) is hit for x 84 to 115 and y 168 to 199. Where boxes overlap, the one added first wins.
FightActor* FightScene::HitTestFighter(int32_t x, int32_t y) const
{
    for (const auto& f : fighters_) {
        const bool onMap = f->x >= 0 && f->x <= theEngine.mapWidth && f->y >= 0 && f->y <= theEngine.mapHeight;
        if (onMap && x >= f->x - 16 && x < f->x + 16 && y >= f->y - 32 && y < f->y)
            return f.get();
    }
    return nullptr;
}

// Null means no sheet has this model number, and Draw then leaves out the fighter and its label.
const AnimateSprite* FightScene::SheetFor(int32_t model) const
{
    for (const auto& s : sheets_)
        if (s->id == model)
            return s.get();
    return nullptr;
}

// Gives the frame to draw and also ends a finished attack or spell, so it changes the fighter.
// That return to standing is what frees an attacker for its next action in ProcessActions.
int32_t FightScene::FrameFor(FightActor& f) const
{
    if (f.model < 0 || f.model >= static_cast<int32_t>(models_.size()))
        return 0;
    const FightModelInfo& m = models_[static_cast<std::size_t>(f.model)];
    const FightModelInfo::Section* s = nullptr;
    // Standing and attack have a run of frames for each direction; magic and faint share one run.
    bool directional = false;
    switch (f.state) {
    case FightActor::kStanding:
        s = &m.defense, directional = true;
        break;
    case FightActor::kAttack:
        s = &m.attack, directional = true;
        break;
    case FightActor::kMagic:
        s = &m.magic;
        break;
    case FightActor::kFainted:
        s = &m.faint;
        break;
    default:
        return 0;
    }
    // A pose of no frames or no ticks plays as one of each.
    const int32_t n = std::max(s->framesPerCycle, 1);
    const int32_t k = std::max(s->ticksPerFrame, 1);
    const int32_t t = f.tick;
    // With first frame 10, 4 frames of 3 ticks, direction 1 and tick 7, this is 10 + 4 + 2 = 16.
    // At tick 12 the cycle is over and the state changes below, while this call still returns the
    // pose's first frame, 14.
    const int32_t frame = s->firstFrame + (directional ? f.direction * n : 0) + (t / k) % n;
    // One cycle of an attack or spell pose is over: back to standing.
    if ((f.state == FightActor::kAttack || f.state == FightActor::kMagic) && t >= n * k)
        f.SetState(FightActor::kStanding);
    return frame;
}

// found stays false without an object or a positive maximum, and callers then draw no bar. max_qi
// stands in when max_hp is not positive.
FightScene::Vitals FightScene::GetVitals(int32_t objectId) const
{
    Vitals v;
    const WorldObject* o = session_ ? session_->FindObject(objectId) : nullptr;
    if (!o)
        return v;
    v.hp = o->GetInt("hp");
    v.effective = o->GetInt("eff_hp");
    v.maximum = o->GetInt("max_hp");
    if (v.maximum <= 0)
        v.maximum = o->GetInt("max_qi");
    v.found = v.maximum > 0;
    return v;
}

PropertySet* FightScene::Selected() const
{
    return session_ ? session_->GetSelectedObject() : nullptr;
}

// 0 means no player, which is why the label code checks for a non-zero id before comparing.
int32_t FightScene::OwnId() const
{
    const PropertySet* player = session_ ? session_->Player() : nullptr;
    return player ? player->GetInt("object") : 0;
}

void FightScene::DrawFighterLabel(OverlayCanvas& canvas, const FightActor& f, int32_t frameHeight)
{
    const EngineState& e = theEngine;
    const uint32_t now = FrameClockNow();
    const Vitals v = GetVitals(f.objectId);
    const bool low = v.found && Low(v.hp, v.maximum);
    const bool own = f.objectId != 0 && f.objectId == OwnId();
    const PropertySet* sel = Selected();
    const bool selected = sel && sel->GetInt("object") == f.objectId;
    canvas.SelectFont(LabelFont());
    const CanvasSize nameSize = canvas.TextExtent(f.name);
    CanvasColor colour{212, 217, 248};
    // Order decides the colour: a flash beats the selection, which beats the own fighter, which
    // beats other users. The signed difference stays right when the 32-bit clock wraps: an end
    // time of 5 seen at 0xFFFFFFFB leaves 10.
    if (flashedId_ != 0 && flashedId_ == f.objectId && static_cast<int32_t>(flashUntil_ - now) > 0)
        colour = {255, 255, 120};
    else if (selected)
        colour = {80, 220, 255};
    else if (own)
        colour = low && Blinking() ? CanvasColor{255, 80, 60} : CanvasColor{255, 236, 140};
    else if (f.isUser)
        colour = {13, 240, 141};
    canvas.SetTransparentBackground(true);
    const int32_t footX = ScaleX(f.x - e.cameraX), footY = ScaleY(f.y - e.cameraY);
    if (selected) {
        const int32_t cy = footY - 4;
        canvas.Ellipse({footX - 22, cy - 10, footX + 22, cy + 10}, {70, 210, 255}, 2);
    }
    const int32_t left = f.x - nameSize.width / 2 - e.cameraX;
    const int32_t bottom = f.y - frameHeight - e.cameraY;
    const CanvasRect nameRect{ScaleX(left), ScaleY(bottom) - nameSize.height, ScaleX(left) + nameSize.width,
                              ScaleY(bottom)};
    canvas.SetTextColor(colour.red, colour.green, colour.blue);
    canvas.DrawTextCentred(nameRect, f.name);
    // The own fighter's bar is drawn in the panel by DrawPanels instead.
    if (v.found && !own)
        DrawVitalsBar(canvas, footX - 24, footY + 2, 48, 5, v.hp, v.effective, v.maximum, false, false);
}

// Meant to be called once per frame, since it moves the fight on as well as painting it. Without
// an overlay the text is left out and damage numbers do not age, but Update still runs.
void FightScene::Draw(uint32_t* view, int pitch, OverlayCanvas* overlay)
{
    EngineState& e = theEngine;
    if (background_.Pixels())
        background_.BlitToView(0, 0, view, pitch);
    if (hooks.groundDrawAll)
        hooks.groundDrawAll(view, pitch, overlay);

    std::vector<FightActor*> order;
    for (const auto& f : fighters_) {
        // Keeps fighters within 50 pixels of the view: 434 is 384 + 50 and 370 is 320 + 50.
        if (!(f->x > e.cameraX - 50 && f->x < e.cameraX + 434 && f->y > e.cameraY - 50 && f->y < e.cameraY + 370))
            continue;
        // Sorts by foot point, so a fighter lower on the picture is painted over those behind it.
        // At equal height the one added later is drawn first.
        auto at = std::find_if(order.begin(), order.end(), [&](const FightActor* o) { return o->y >= f->y; });
        order.insert(at, f.get());
    }
    auto* magic = dynamic_cast<MagicTable*>(e.magicTable);
    for (FightActor* f : order) {
        const AnimateSprite* sheet = SheetFor(f->model);
        if (!sheet)
            continue;
        const int32_t frame = FrameFor(*f);
        sheet->DrawFrame(frame, f->x - sheet->FrameWidth() / 2 - e.cameraX, f->y - sheet->FrameHeight() - e.cameraY,
                         view, pitch);
        // Effects are painted after each fighter, so fighters further down the order cover them.
        if (magic)
            magic->DrawAll(view, pitch, overlay);
        if (overlay) {
            overlay->Save();
            DrawFighterLabel(*overlay, *f, sheet->FrameHeight());
            overlay->Restore();
        }
    }
    if (overlay) {
        overlay->Save();
        DrawDamageNumbers(*overlay);
        overlay->Restore();
    }
    // Cleared after the labels have been drawn, so the id is forgotten once its time is up.
    if (flashedId_ != 0 && static_cast<int32_t>(flashUntil_ - FrameClockNow()) <= 0) {
        flashedId_ = 0;
        flashUntil_ = 0;
    }
    if (overlay) {
        overlay->Save();
        DrawBanner(*overlay);
        DrawPanels(*overlay);
        overlay->Restore();
    }
    // Comes last, so a state started here first shows in the next frame, and the pointers in order
    // are no longer needed.
    Update();
}

// Each call takes one frame off every live number, including a negative value that has no text.
void FightScene::DrawDamageNumbers(OverlayCanvas& canvas)
{
    const EngineState& e = theEngine;
    canvas.SelectFont(&damageFont_);
    canvas.SetTransparentBackground(true);
    for (DamageNumber& d : damage_) {
        if (d.life <= 0)
            continue;
        std::string text;
        CanvasColor colour;
        if (d.value == -1) {
            text = "闪避", colour = {140, 200, 255};
        } else if (d.value == -2) {
            text = "招架", colour = {255, 210, 120};
        } else if (d.value >= 0) {
            text = std::to_string(d.value);
            colour = d.kind == 2 ? CanvasColor{255, 230, 90} : d.kind == 1 ? CanvasColor{255, 140, 60}
                                                                              : CanvasColor{255, 72, 48};
        }
        if (!text.empty()) {
            const int32_t x = ScaleX(d.x - e.cameraX - 10);
            // The number climbs one pixel per frame as life falls: a normal one starts 42 above
            // its y at life 42 and ends 83 above it at life 1.
            const int32_t y = ScaleY(d.y - (36 - d.life) - e.cameraY - 48);
            canvas.SetTextColor(0, 0, 0);
            canvas.TextOut(x + 1, y + 1, text);
            canvas.SetTextColor(colour.red, colour.green, colour.blue);
            canvas.TextOut(x, y, text);
        }
        --d.life;
    }
}

// An end time of 0 means no banner. Once the time has run out it is set back to 0, so the clock is
// not compared again.
void FightScene::DrawBanner(OverlayCanvas& canvas)
{
    if (bannerUntil_ == 0)
        return;
    if (!banner_[0] || static_cast<int32_t>(bannerUntil_ - FrameClockNow()) <= 0) {
        bannerUntil_ = 0;
        return;
    }
    const CanvasSize w = WindowSize();
    canvas.SelectFont(&bannerFont_);
    const CanvasSize text = canvas.TextExtent(banner_);
    // The box grows with the text but keeps a minimum size. Text of 100 by 20 gives 156 by 44,
    // which on a 384 by 320 window starts at (114, 42).
    const int32_t bw = std::max(text.width + 56, 120), bh = std::max(text.height + 24, 36);
    const CanvasRect box{w.width / 2 - bw / 2, w.height / 5 - bh / 2, w.width / 2 - bw / 2 + bw,
                         w.height / 5 - bh / 2 + bh};
    canvas.FillRect(box, {16, 22, 34});
    canvas.FrameRect(box, {210, 185, 110});
    canvas.FrameRect({box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, {210, 185, 110});
    canvas.SetTransparentBackground(true);
    canvas.SetTextColor(0, 0, 0);
    canvas.DrawTextCentred({box.left + 1, box.top + 1, box.right + 1, box.bottom + 1}, banner_);
    canvas.SetTextColor(255, 236, 170);
    canvas.DrawTextCentred(box, banner_);
}

// Draws the own panel at the lower left, its frame even when there is no player, and the target's
// at the lower right only when the selected object has vitals.
void FightScene::DrawPanels(OverlayCanvas& canvas)
{
    const CanvasSize w = WindowSize();
    const int32_t W = w.width, H = w.height;
    canvas.SelectFont(&panelFont_);
    canvas.SetTransparentBackground(true);
    char text[96];

    canvas.FillRect({8, H - 58, 176, H - 8}, {20, 16, 14});
    canvas.FrameRect({8, H - 58, 176, H - 8}, {190, 140, 70});
    const PropertySet* player = session_ ? session_->Player() : nullptr;
    const Vitals own = player ? GetVitals(OwnId()) : Vitals{};
    if (own.found) {
        const int32_t mp = player->GetInt("mp"), maxMp = player->GetInt("max_mp");
        std::snprintf(text, sizeof text, "自己  %ld/%ld", static_cast<long>(own.hp), static_cast<long>(own.maximum));
        const bool low = Low(own.hp, own.maximum);
        const CanvasColor c = low && Blinking() ? CanvasColor{255, 90, 70} : CanvasColor{255, 230, 150};
        canvas.SetTextColor(c.red, c.green, c.blue);
        canvas.TextOut(14, H - 54, text);
        DrawVitalsBar(canvas, 14, H - 38, 156, 6, own.hp, own.effective, own.maximum, true, false);
        // Mana has no separate effective value, so mp is passed twice; the mana style does not
        // draw that layer.
        if (maxMp > 0)
            DrawVitalsBar(canvas, 14, H - 28, 156, 5, mp, mp, maxMp, false, true);
    }

    const PropertySet* sel = Selected();
    const Vitals target = sel ? GetVitals(sel->GetInt("object")) : Vitals{};
    if (target.found) {
        canvas.FillRect({W - 176, H - 58, W - 8, H - 8}, {20, 16, 14});
        canvas.FrameRect({W - 176, H - 58, W - 8, H - 8}, {70, 190, 230});
        const std::string line = TextCodec::Cut("目标  " + sel->GetString("name"), sizeof text - 1);
        canvas.SetTextColor(120, 230, 255);
        canvas.TextOut(W - 170, H - 54, line);
        DrawVitalsBar(canvas, W - 170, H - 36, 156, 6, target.hp, target.effective, target.maximum, false, false);
    }
}

// Actions start before the ticks advance, so a pose reset to 0 may already gain its first tick in
// the same update.
void FightScene::Update()
{
    ProcessActions();
    for (const auto& f : fighters_)
        f->Tick();
}

// Starts each action whose fighters are both standing or fainted and keeps the rest in order. With
// two attacks queued for one attacker, the first makes it busy and the second waits until FrameFor
// returns it to standing. Other fighters' actions may overtake a waiting one.
void FightScene::ProcessActions()
{
    auto free = [](const FightActor* f) {
        return f && (f->state == FightActor::kStanding || f->state == FightActor::kFainted);
    };
    auto* magic = dynamic_cast<MagicTable*>(theEngine.magicTable);
    for (auto it = actions_.begin(); it != actions_.end();) {
        FightActor* attacker = FindFighter(it->attackerId);
        FightActor* target = FindFighter(it->targetId);
        if (!free(attacker) || !free(target)) {
            ++it;
            continue;
        }
        attacker->SetState(it->state);
        // Restarts both animations from their first frame; without it an attack could begin past
        // the end of its cycle and be over at once. The target's state is left alone.
        attacker->tick = 0;
        target->tick = 0;
        const FightSlot* slot = nullptr;
        // The effect is aimed at the target's slot. If it has no slot the effect is left out, but
        // the action still counts as done.
        for (const std::vector<FightSlot>* side : {&side1_, &side0_})
            for (const FightSlot& s : *side)
                if (!slot && s.objectId == it->targetId)
                    slot = &s;
        if (slot && it->effectKind >= 0 && it->effectKind <= 4 && magic)
            magic->StartEffect(it->effectKind, slot->x, slot->y);
        // erase returns the next action, so the iterator is not advanced a second time.
        it = actions_.erase(it);
    }
}

// Adds the camera to turn view pixels into map pixels. Fighters are tried before the ground, and a
// click that hits nothing selects id 0.
void FightScene::SelectAt(int32_t x, int32_t y)
{
    const int32_t mx = theEngine.cameraX + x, my = theEngine.cameraY + y;
    int32_t id = 0;
    if (const FightActor* f = HitTestFighter(mx, my))
        id = f->objectId;
    else if (hooks.groundHitTest)
        id = hooks.groundHitTest(mx, my);
    if (session_)
        session_->SelectObject(id);
}

void FightScene::OnLButtonDown(int32_t x, int32_t y)
{
    if (hooks.hidePopup)
        hooks.hidePopup();
    SelectAt(x, y);
}

// Selects first, so the selection is already updated when the menu opens.
void FightScene::OnRButtonUp(int32_t x, int32_t y)
{
    SelectAt(x, y);
    if (hooks.openObjectMenu)
        hooks.openObjectMenu();
}

// Paints in layers: dark ground, effective part, current part, then the frame. With width 48,
// current 30, effective 80 and maximum 100, the effective layer covers 38 pixels and the current
// one 14 on top of it.
void DrawVitalsBar(OverlayCanvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height, int32_t current,
                   int32_t effective, int32_t maximum, bool blink, bool manaStyle)
{
    width = std::max(width, 8);
    height = std::max(height, 3);
    // At least 1, so the divisions below cannot be by zero; 64 bits keep the products from
    // overflowing.
    const int64_t maxV = std::max(maximum, 1);
    const int64_t eff = std::min<int64_t>(effective, maxV);
    const int64_t cur = std::max<int64_t>(std::min<int64_t>(current, maxV), 0);
    canvas.FillRect({x, y, x + width, y + height}, {28, 24, 22});
    if (!manaStyle && eff > 0)
        canvas.FillRect({x, y, x + static_cast<int32_t>(width * eff / maxV), y + height}, {170, 140, 50});
    CanvasColor fill{55, 130, 230};
    // At 25 percent or less the fill turns bright red, and with blink it alternates with yellow.
    // The mana style stays blue at any level.
    if (!manaStyle)
        fill = cur * 100 / maxV <= 25 ? (blink && Blinking() ? CanvasColor{255, 230, 90} : CanvasColor{255, 70, 50})
                                      : CanvasColor{210, 48, 40};
    if (cur > 0)
        canvas.FillRect({x, y, x + static_cast<int32_t>(width * cur / maxV), y + height}, fill);
    canvas.FrameRect({x, y, x + width, y + height}, manaStyle ? CanvasColor{120, 180, 240} : CanvasColor{210, 180, 100});
}

}  // namespace kestrin
