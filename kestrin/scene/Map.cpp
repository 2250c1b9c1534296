// The map's lifetime and its drawing; loading, the entries and input are in MapLoad, MapExits and MapInput.
#include "kestrin/scene/Map.h"

#include "kestrin/state/DisplayState.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/view/FrameKey.h"
#include "kestrin/scene/LabelFonts.h"
#include "kestrin/scene/LocalAnimations.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/ModelSet.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/view/OverlayCanvas.h"
#include "kestrin/scene/SceneHost.h"
#include "kestrin/scene/SceneText.h"
#include "kestrin/view/ViewClip.h"
#include "kestrin/view/ViewScale.h"
#include "kestrin/view/XBitmap.h"

#include <algorithm>

namespace kestrin {

namespace {

// An expiry of 0 means switched off. The signed difference survives the clock's wrap: now
// 0xFFFFFFF0 and expiry 0x10 are 32 apart, so the time still runs.
bool Before(uint32_t now, uint32_t expiry)
{
    return expiry != 0 && static_cast<int32_t>(expiry - now) > 0;
}

CanvasRect OverlayRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {ViewScale::ToOverlayX(left), ViewScale::ToOverlayY(top), ViewScale::ToOverlayX(right),
            ViewScale::ToOverlayY(bottom)};
}

} // namespace

Map::Map()
{
    if (!LoadMapTitles())
        DebugTrace("$sFail to load title..........FAIL!");
    theEngine.ShowFps = 0;
}

Map::~Map()
{
    EngineState& e = theEngine;
    // Only the engine's own map owns the engine's scene objects.
    if (e.map != this)
        return;
    delete e.modelSet;
    e.modelSet = nullptr;
    delete e.actorManager;
    e.actorManager = nullptr;
    // The manager owns its actors, so pointers to the avatar and the hovered actor must not
    // outlive it.
    e.mainCharacter = nullptr;
    e.hoveredActor = nullptr;
    delete e.mapPicture;
    e.mapPicture = nullptr;
}

Map* Map::Current()
{
    // Null when the engine has no map or one of another type, so callers test the result.
    return dynamic_cast<Map*>(theEngine.map);
}

void Map::CopyBackground(uint32_t* view, int32_t pitch)
{
    const EngineState& e = theEngine;
    // Held from the test of the picture to the end of the copy, so that a thread taking mapLock to
    // change the picture has to wait.
    std::lock_guard<std::recursive_mutex> lock(mapLock);
    if (!e.mapPicture || !e.mapPicture->Pixels())
        return;
    // A map smaller than the view has a negative camera; a rectangle leaving
    // the picture would draw nothing, so take only the part the picture holds.
    const int32_t left = std::max<int32_t>(e.cameraX, 0), top = std::max<int32_t>(e.cameraY, 0);
    // For a map 284 wide CentreCamera sets the camera to -100. The part taken is then 0 to 284,
    // and it lands at view column 100.
    const int32_t right = std::min<int32_t>(e.cameraX + 384, e.mapPicture->Width());
    const int32_t bottom = std::min<int32_t>(e.cameraY + 320, e.mapPicture->Height());
    if (right <= left || bottom <= top)
        return;
    e.mapPicture->BlitRectToView(left - e.cameraX, top - e.cameraY, left, top, right - left, bottom - top, view, pitch);
}

void Map::Draw(uint32_t* view, int pitch, OverlayCanvas* canvas)
{
    // While busy just the background appears, and neither timers nor animations move on. Otherwise
    // this runs the full cycle; PrepareFrame has already done its first step, so calling Draw
    // after it would do that step twice.
    if (busy) {
        CopyBackground(view, pitch);
        return;
    }
    UpdateBeforeDraw();
    DrawOnly(view, pitch, canvas);
    UpdateAfterDraw();
}

void Map::UpdateBeforeDraw()
{
    EngineState& e = theEngine;
    if (e.mainCharacter && walkToExit) {
        std::string name;
        int32_t ax = 0, ay = 0;
        // The command is stored here and sent by AfterFrame, which keeps the room change out of
        // the middle of a frame. Clearing walkToExit makes the arrival count once.
        if (ExitReached(name, ax, ay)) {
            goCommand = FieldText("go 0 " + name, 63);
            goPending = true;
            e.InWorld = 1;
            walkToExit = false;
            targetExitName.clear();
        }
    }
    // Done before drawing, so that DrawActors shows the highlight for the current mouse position.
    if (ActorManager* actors = ActorManager::Current())
        actors->UpdateHover();
    MatchExits();
    ResolvePendingArrival();
    UpdateHoveredExit();
}

void Map::DrawOnly(uint32_t* view, int pitch, OverlayCanvas* canvas)
{
    // The order is back to front: later calls paint over earlier ones, with the hover label last.
    // Moving a call changes what covers what.
    CopyBackground(view, pitch);
    if (busy)
        return;
    if (ObjectLayer* layer = ObjectLayer::Current())
        layer->DrawObjects(view, pitch, canvas);
    if (localAnimations)
        localAnimations->DrawFrames(view, pitch);
    if (ActorManager* actors = ActorManager::Current())
        actors->DrawActors(view, pitch, canvas);
    DrawExits(view, pitch, canvas);
    DrawOverlay(canvas);
    DrawHoverLabel(view, pitch, canvas);
}

void Map::UpdateAfterDraw()
{
    if (busy)
        return;
    // Stepping waits until the frame is drawn, so DrawOnly shows the same state that PrepareFrame
    // put into the key.
    if (ObjectLayer* layer = ObjectLayer::Current())
        layer->Advance();
    if (localAnimations)
        localAnimations->Advance();
    if (ActorManager* actors = ActorManager::Current())
        actors->UpdateAll();
    if (scanlineFrames > 0)
        --scanlineFrames;
}

// True means the key describes the whole frame; false means it is incomplete and the frame has to
// be drawn. Whatever DrawOnly comes to depend on must be added here too, or a changed picture
// would carry an unchanged key.
bool Map::PrepareFrame(FrameKey& key)
{
    if (busy)
        return false;
    UpdateBeforeDraw();
    // A picture still rendered bit by bit changes under the key: draw it.
    if (moreToRender)
        return false;
    const EngineState& e = theEngine;
    key.Add(static_cast<const void*>(e.mapPicture)).Add(mapName).Add(int64_t{e.cameraX}).Add(int64_t{e.cameraY});
    if (ObjectLayer* layer = ObjectLayer::Current())
        layer->AddToKey(key);
    if (localAnimations)
        localAnimations->AddToKey(key);
    if (ActorManager* actors = ActorManager::Current())
        actors->AddToKey(key);
    // The exits: their plates grow near the avatar.
    const bool exits = TheSceneHost().HasRoomExits();
    key.Add(int64_t{exits});
    if (exits) {
        // The camera stops at the map's edge while the avatar walks on, so the camera position
        // alone would miss a plate changing size.
        if (e.mainCharacter)
            key.Add(int64_t{e.mainCharacter->x}).Add(int64_t{e.mainCharacter->y});
        for (const MapEntry& m : entries)
            if (m.IsExit())
                key.Add(m.name).Add(m.label).Add(int64_t{m.CentreX()}).Add(int64_t{m.CentreY()});
    }
    for (const TitlePlate& plate : titlePlates)
        key.Add(static_cast<const void*>(plate.picture.Pixels()));
    // The overlay's frame, timed pictures and the hover label.
    const uint32_t now = FrameClockNow();
    // The scanlines look the same however many frames remain, so the key takes whether they show
    // and not the count.
    key.Add(int64_t{ViewScale::OverlayScaled()})
        .Add(int64_t{theDisplayState.viewWidth})
        .Add(int64_t{theDisplayState.viewHeight})
        .Add(int64_t{scanlineFrames > 0});
    // Timed items enter the key just while they run, so their expiry changes the key and gets them
    // wiped from the picture.
    if (Before(now, markerExpiry))
        key.Add(int64_t{markerX}).Add(int64_t{markerY});
    if (Before(now, bannerExpiry))
        key.Add(bannerText);
    if (Before(now, noticeExpiry))
        key.Add(noticeText);
    key.Add(hoveredExitName);
    // The width is -1 until DrawHoverLabel has measured the label, so a new label changes the key
    // once more on the following frame.
    if (!hoveredExitName.empty())
        key.Add(hoverLabel).Add(int64_t{hoverX_}).Add(int64_t{hoverY_}).Add(int64_t{hoverWidth}).Add(int64_t{hoverHeight});
    return true;
}

void Map::AfterFrame()
{
    if (!goPending)
        return;
    // Cleared before sending, so that a call coming back here during the send does not send the
    // command again.
    goPending = false;
    if (!goCommand.empty())
        TheSceneHost().SendCommandLine(goCommand);
    goCommand.clear();
}

void Map::FollowAvatar()
{
    if (const MainCharacter* avatar = theEngine.mainCharacter)
        CentreCamera(avatar->x, avatar->y);
}

// Puts the point in the middle of the 384x320 view and then holds the view inside the map. On a
// map 1000 wide, x 900 gives 708, which is pulled back to 616. The far edge is checked last, so a
// map smaller than the view ends with a negative camera, which CopyBackground allows for.
void Map::CentreCamera(int32_t x, int32_t y)
{
    EngineState& e = theEngine;
    e.cameraX = x - 192;
    if (e.cameraX < 0)
        e.cameraX = 0;
    if (e.cameraX + 384 >= e.mapWidth)
        e.cameraX = e.mapWidth - 384;
    e.cameraY = y - 160;
    if (e.cameraY < 0)
        e.cameraY = 0;
    if (e.cameraY + 320 >= e.mapHeight)
        e.cameraY = e.mapHeight - 320;
}

void Map::UpdateCaption()
{
    SceneHost& host = TheSceneHost();
    host.SetCaption("当前场景：" + host.RoomName() + " " + (theEngine.RunMode ? "<加速跑>" : ""));
}

// Chooses the plate by the exit's place on the map: 0 at the top, 3 at the left, 1 at the right, 2
// elsewhere. The top is tested first and so takes the upper corners. With width 1000, x 950 at y
// 300 lies beyond 910 and gives 1.
int Map::PickTitlePlate(int32_t x, int32_t y, int32_t width)
{
    if (width < 64)
        width = 384;
    if (y < 72)
        return 0;
    if (x < 90)
        return 3;
    if (x > width - 90)
        return 1;
    return 2;
}

void Map::BlendScaled(const XBitmap& picture, int32_t x, int32_t y, int32_t alpha, uint32_t* view, int32_t pitch,
                      int32_t percent)
{
    const uint32_t* src = picture.Pixels();
    if (!src || !view || picture.Width() <= 0 || picture.Height() <= 0)
        return;
    percent = std::clamp(percent, 25, 100);
    const int32_t w = picture.Width(), h = picture.Height();
    // The lower bound of 1 keeps a tiny picture visible and the divisions below away from zero.
    const int32_t dw = std::max(1, w * percent / 100), dh = std::max(1, h * percent / 100);
    const uint32_t key = picture.ColorKey();
    for (int32_t r = 0; r < dh; ++r) {
        const int32_t vy = y + r;
        if (vy < 0 || vy >= kViewHeight)
            continue;
        const uint32_t* row = src + static_cast<int64_t>(r * h / dh) * w;
        // The pitch counts pixels, not bytes, since view is a pointer to 32-bit values.
        uint32_t* out = view + static_cast<int64_t>(vy) * pitch;
        for (int32_t c = 0; c < dw; ++c) {
            const int32_t vx = x + c;
            if (vx < 0 || vx >= kViewWidth)
                continue;
            // Takes the nearest source pixel: at 50 percent a picture 80 wide is drawn 40 wide,
            // and column 10 reads 10 * 80 / 40 = 20. Averaging pixels would blend the colour key
            // into the edges, where the test below could no longer find it.
            const uint32_t p = row[c * w / dw];
            if (p == key)
                continue;
            const uint32_t v = out[vx];
            uint32_t mixed = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int32_t a = static_cast<int32_t>(v >> shift & 0xFF), b = static_cast<int32_t>(p >> shift & 0xFF);
                // Moves each channel alpha/256 of the way to the picture: from 100 towards 200 at
                // alpha 128 gives 150.
                mixed |= static_cast<uint32_t>(a + (b - a) * alpha / 256) << shift;
            }
            out[vx] = mixed;
        }
    }
}

void Map::DrawExits(uint32_t* view, int32_t pitch, OverlayCanvas* canvas)
{
    if (!canvas || !view || !TheSceneHost().HasRoomExits())
        return;
    const EngineState& e = theEngine;
    // Without an avatar, nearness is measured from the middle of the view.
    int32_t px = e.cameraX + 192, py = e.cameraY + 160;
    if (e.mainCharacter) {
        px = e.mainCharacter->x;
        py = e.mainCharacter->y;
    }
    const CanvasFont font("SimSun", 12, true);
    // The font selected next is local, so Restore must run before it is destroyed. Leave the loop
    // below with continue or break, not return.
    canvas->Save();
    canvas->SelectFont(&font);
    canvas->SetTransparentBackground(true);
    canvas->SetTextColor(32, 28, 24);
    const CanvasColor dark{20, 24, 32}, light{255, 220, 120}, fill{255, 210, 90};
    const int32_t plateWidth = e.mapWidth > 64 ? e.mapWidth : 384;
    for (const MapEntry& m : entries) {
        if (!m.IsExit())
            continue;
        const int32_t cx = m.CentreX(), cy = m.CentreY();
        const int32_t vx = cx - e.cameraX, vy = cy - e.cameraY;
        // Reaches 40 pixels past the view on each side, so exits just outside can still show part
        // of their plate.
        if (vx < -40 || vx > 424 || vy < -40 || vy > 360)
            continue;
        // DrawHoverLabel draws this one at the mouse instead, so it would otherwise appear twice.
        if (!hoveredExitName.empty() && SameName(m.name, hoveredExitName))
            continue;
        const int64_t dx = cx - px, dy = cy - py;
        // Near means within 200 pixels, compared as squares to avoid a root: 120 across and 160
        // down give 14400 + 25600 = 40000, which still counts.
        const bool near = dx * dx + dy * dy <= 40000;
        const int32_t s = near ? 50 : 40, limit = near ? 10 : 8, alpha = near ? 120 : 95;
        const int32_t mx = ViewScale::ToOverlayX(vx), my = ViewScale::ToOverlayY(vy);
        for (int32_t r = -2; r <= 2; ++r) {
            // The half width runs 0, 1, 2, 1, 0, so the five lines fill a small diamond. The + 1
            // below gives the end rows some length.
            const int32_t half = 2 - std::abs(r);
            canvas->Line(mx - half, my + r, mx + half + 1, my + r, fill, 1);
        }
        // The fifth point repeats the first to close the outline; the same points halved give the
        // light inner one.
        const int32_t diamond[5][2] = {{0, -4}, {4, 0}, {0, 4}, {-4, 0}, {0, -4}};
        for (int k = 0; k < 4; ++k)
            canvas->Line(mx + diamond[k][0], my + diamond[k][1], mx + diamond[k + 1][0], my + diamond[k + 1][1], dark, 1);
        for (int k = 0; k < 4; ++k)
            canvas->Line(mx + diamond[k][0] / 2, my + diamond[k][1] / 2, mx + diamond[k + 1][0] / 2,
                         my + diamond[k + 1][1] / 2, light, 1);
        const TitlePlate& plate = titlePlates[static_cast<std::size_t>(PickTitlePlate(cx, cy, plateWidth))];
        // An exit without a plate picture keeps its diamond but gets no text.
        if (!plate.picture.Pixels())
            continue;
        BlendScaled(plate.picture, vx - plate.initX * s / 100, vy - plate.initY * s / 100, alpha, view, pitch, s);
        std::string text = m.label.empty() ? m.name : m.label;
        TruncateGbk(text, limit);
        if (text.empty())
            continue;
        const CanvasSize size = canvas->TextExtent(text);
        // The plate's offsets shrink with the picture: a pointX of 60 at 50 percent puts the
        // middle of the text 30 pixels left of the exit.
        const int32_t left = vx - plate.pointX * s / 100 - size.width / 2;
        const int32_t top = vy - plate.pointY * s / 100 - size.height / 2;
        canvas->DrawTextCentred(OverlayRect(left, top, left + size.width, top + size.height), text);
    }
    canvas->Restore();
}

void Map::DrawOverlay(OverlayCanvas* canvas)
{
    if (!canvas)
        return;
    const bool scaled = ViewScale::OverlayScaled();
    // Everything below is laid out in overlay pixels, which match the view's 384x320 unless the
    // overlay is scaled.
    const int32_t vw = scaled ? theDisplayState.viewWidth : 384, vh = scaled ? theDisplayState.viewHeight : 320;
    canvas->Save();
    canvas->FrameRect({0, 0, vw, vh}, {18, 22, 32});
    canvas->FrameRect({1, 1, vw - 1, vh - 1}, {18, 22, 32});
    canvas->FrameRect({2, 2, vw - 2, vh - 2}, {170, 145, 90});
    if (scanlineFrames > 0) {
        for (int32_t y = 0; y < vh; y += 3)
            canvas->FillRect({0, y, vw, y + 1}, {12, 14, 20});
    }
    const uint32_t now = FrameClockNow();
    const EngineState& e = theEngine;
    if (Before(now, markerExpiry)) {
        const int32_t vx = markerX - e.cameraX, vy = markerY - e.cameraY;
        const CanvasRect r = OverlayRect(vx - 5, vy - 5, vx + 5, vy + 5);
        canvas->FrameRect(r, {0, 255, 15});
        const int32_t midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        canvas->Line(midX, r.top, midX, r.bottom, {80, 255, 120}, 1);
        canvas->Line(r.left, midY, r.right, midY, {80, 255, 120}, 1);
    } else {
        // Zeroing matters because Before compares signed differences: a stale time would seem to
        // lie ahead again once the clock had run half its range.
        markerExpiry = 0;
    }
    canvas->SetTransparentBackground(true);
    if (Before(now, bannerExpiry) && !bannerText.empty()) {
        std::string text = bannerText;
        TruncateGbk(text, 18);
        const CanvasFont font("SimSun", 20, true);
        canvas->SelectFont(&font);
        const CanvasSize size = canvas->TextExtent(text);
        // Leaves 28 pixels beside and 12 above and below the text, but at least 120 by 36 in
        // total: text 100 wide gets a box of 156.
        const int32_t bw = std::max(size.width + 56, 120), bh = std::max(size.height + 24, 36);
        const int32_t cx = vw / 2, cy = vh / 5;
        const CanvasRect box{cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2};
        canvas->FillRect(box, {16, 22, 34});
        canvas->FrameRect(box, {210, 185, 110});
        canvas->FrameRect({box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, {210, 185, 110});
        canvas->SetTextColor(0, 0, 0);
        // The dark copy is drawn first and slightly lower right, so the light text over it gets a
        // shadow.
        canvas->DrawTextCentred({box.left + 1, box.top + 1, box.right, box.bottom}, text);
        canvas->SetTextColor(255, 236, 170);
        canvas->DrawTextCentred(box, text);
    } else {
        bannerExpiry = 0;
    }
    if (Before(now, noticeExpiry) && !noticeText.empty()) {
        const CanvasFont font("SimSun", 14, true);
        canvas->SelectFont(&font);
        const CanvasSize size = canvas->TextExtent(noticeText);
        // The 12 matches half of the 24 added to the width, which centres the box: with vw 384 and
        // text 100 wide it spans 130 to 254.
        const int32_t left = vw / 2 - size.width / 2 - 12, top = vh - 48;
        const CanvasRect box{left, top, left + size.width + 24, top + size.height + 10};
        canvas->FillRect(box, {20, 24, 34});
        canvas->FrameRect(box, {220, 190, 110});
        canvas->SetTextColor(255, 240, 200);
        canvas->DrawTextCentred(box, noticeText);
    } else {
        noticeExpiry = 0;
    }
    canvas->Restore();
}

void Map::UpdateHoveredExit()
{
    SceneHost& host = TheSceneHost();
    int32_t mx = 0, my = 0;
    if (!host.MousePosition(mx, my)) {
        hoveredExitName.clear();
        hoverWidth = -1;
        return;
    }
    // Window pixels become view pixels as the actors' hover does.
    ViewScale::ToView(mx, my, false);
    const MapEntry* hit = HitExit(mx, my);
    if (!hit) {
        hoveredExitName.clear();
        hoverWidth = -1;
        return;
    }
    // The position follows the mouse on each update, while the label is looked up again just when
    // the exit under the mouse changes.
    hoverX_ = mx;
    hoverY_ = my;
    if (!SameName(hit->name, hoveredExitName)) {
        hoveredExitName = FieldText(hit->name, 63);
        std::vector<SceneExit> exits;
        // Stays "out" when the room's exits cannot be had or none has this id.
        std::string label = "out";
        if (host.RoomExits(exits))
            for (const SceneExit& x : exits)
                if (x.id == hoveredExitName) {
                    label = x.name;
                    break;
                }
        hoverLabel = FieldText(label, 63);
        TruncateGbk(hoverLabel, 14);
        // Marks the size as unmeasured; DrawHoverLabel measures it, since that needs a canvas.
        hoverWidth = -1;
    }
}

void Map::DrawHoverLabel(uint32_t* view, int32_t pitch, OverlayCanvas* canvas)
{
    if (hoveredExitName.empty())
        return;
    const int32_t mx = hoverX_, my = hoverY_;
    const EngineState& e = theEngine;
    // The exit's own centre picks the plate, so hovering keeps the plate that DrawExits uses
    // there. The mouse position serves if no entry has the name.
    int32_t ax = e.cameraX + mx, ay = e.cameraY + my;
    for (const MapEntry& m : entries)
        if (m.IsExit() && SameName(m.name, hoveredExitName)) {
            ax = m.CentreX();
            ay = m.CentreY();
            break;
        }
    const TitlePlate& plate =
        titlePlates[static_cast<std::size_t>(PickTitlePlate(ax, ay, e.mapWidth > 64 ? e.mapWidth : 384))];
    if (!plate.picture.Pixels() || !canvas)
        return;
    // Drawn at 70 percent and half blended, larger and stronger than the plates of DrawExits. The
    // text offsets below must use the same percentage.
    BlendScaled(plate.picture, mx - plate.initX * 70 / 100, my - plate.initY * 70 / 100, 128, view, pitch, 70);
    std::string text = hoverLabel;
    TruncateGbk(text, 14);
    canvas->Save();
    canvas->SelectFont(BoldLabelFont());
    if (hoverWidth < 0) {
        const CanvasSize size = canvas->TextExtent(text);
        hoverWidth = size.width;
        hoverHeight = size.height;
    }
    canvas->SetTransparentBackground(true);
    canvas->SetTextColor(32, 28, 24);
    const int32_t left = mx - plate.pointX * 70 / 100 - hoverWidth / 2;
    const int32_t top = my - plate.pointY * 70 / 100 - hoverHeight / 2;
    canvas->DrawTextCentred(OverlayRect(left, top, left + hoverWidth, top + hoverHeight), text);
    canvas->Restore();
}

void Map::ShowNotice(const std::string& text, uint32_t ms)
{
    // A new notice replaces the one showing along with its remaining time.
    noticeText = FieldText(text, 39);
    noticeExpiry = FrameClockNow() + ms;
}

}  // namespace kestrin
