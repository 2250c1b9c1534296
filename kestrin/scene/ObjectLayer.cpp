/*
 * Keeps the items lying on the ground of the current map: their sheets and timing, their places,
 * their hit test and their drawing with name labels. AddObject copies an item's data from the
 * scene host and scatters it from the layer's origin; Map clears the list on each load. DrawAll
 * paints the items and then moves the animation on, and AddToKey describes the same picture as
 * numbers for a frame key.
 */
#include "kestrin/scene/ObjectLayer.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameKey.h"
#include "kestrin/scene/LabelFonts.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/view/OverlayCanvas.h"
#include "kestrin/view/ResourceFile.h"
#include "kestrin/scene/SceneHost.h"
#include "kestrin/scene/SceneText.h"
#include "kestrin/view/ViewScale.h"

#include <algorithm>
#include <cstdlib>

namespace kestrin {

ObjectLayer::~ObjectLayer() = default;

ObjectLayer* ObjectLayer::Current()
{
    return static_cast<ObjectLayer*>(theEngine.objectLayer);
}

bool ObjectLayer::LoadInfoTable(const char* path)
{
    ResourceFile file;
    if (!file.Open(path)) {
        DebugTrace("$tFailed to load object InfoTable: %s..........FAIL!\r\n", path ? path : "");
        return false;
    }
    // Each record takes some bytes of the file; a larger count is damage.
    const int32_t count = std::clamp(file.GetInt("nums"), 0, file.GetSize());
    for (int32_t i = 0; i < count; ++i) {
        ObjectInfo info;
        info.id = file.GetInt("id");
        char name[256];
        file.GetString("path", name, sizeof name);
        info.sheet = std::make_unique<AnimateSprite>();
        info.sheet->Load((std::string("GameData\\Object\\") + name + ".ini").c_str());
        info.frameCount = file.GetInt("frame");
        info.delay = file.GetInt("delay");
        infos_.push_back(std::move(info));
    }
    return true;
}

const ObjectInfo* ObjectLayer::FindInfo(int32_t id) const
{
    for (const ObjectInfo& i : infos_)
        if (i.id == id)
            return &i;
    return nullptr;
}

// Moves the item two pixels, or picks a new random direction when the 16 by 16 area around the
// target is not walkable. Without an obstacle grid the item never moves.
void ObjectLayer::WanderStep(GroundObject& item, int32_t& direction) const
{
    static constexpr int32_t kDx[4] = {0, 2, 0, -2};
    static constexpr int32_t kDy[4] = {-2, 0, 2, 0};
    if (theEngine.FightMode != 0 || direction < 0 || direction > 3)
        return;
    const int32_t nx = item.x + kDx[direction], ny = item.y + kDy[direction];
    const ObstacleGrid* grid = ObstacleGrid::Current();
    if (grid && grid->IsAreaWalkable(nx - 8, ny - 8, nx + 7, ny + 7)) {
        item.x = nx;
        item.y = ny;
    } else {
        direction = std::rand() % 4;
    }
}

// Outside fights the item takes 0 to 99 random steps from the origin, so it ends at most 198
// pixels away and on ground that each step has checked. In a fight it lies 0 to 99 pixels to the
// right of the origin, with no such check.
void ObjectLayer::AddObject(int32_t objectId)
{
    SceneHost& host = TheSceneHost();
    if (!host.HasObject(objectId))
        return;
    GroundObject item;
    item.objectId = objectId;
    item.icon = host.ObjectInt(objectId, "icon");
    item.name = FieldText(host.ObjectString(objectId, "name"), 63);
    item.x = originX_;
    item.y = originY_;
    int32_t d = std::rand() % 4;
    const int32_t s = std::rand() % 100;
    if (theEngine.FightMode == 0) {
        for (int32_t i = 0; i < s; ++i)
            WanderStep(item, d);
    } else {
        item.x = originX_ + std::rand() % 100;
        item.y = originY_;
    }
    objects_.push_back(std::move(item));
}

void ObjectLayer::RemoveObject(int32_t objectId)
{
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const GroundObject& o) { return o.objectId == objectId; });
    if (it != objects_.end())
        objects_.erase(it);
}

GroundObject* ObjectLayer::FindObject(int32_t objectId)
{
    for (GroundObject& o : objects_)
        if (o.objectId == objectId)
            return &o;
    return nullptr;
}

// Takes map coordinates. An item covers 32 pixels right and down from its point, and where items
// overlap the one added first is returned.
GroundObject* ObjectLayer::HitTest(int32_t x, int32_t y)
{
    const EngineState& e = theEngine;
    for (GroundObject& o : objects_) {
        if (o.x < 0 || o.y < 0 || o.x > e.mapWidth || o.y > e.mapHeight)
            continue;
        if (x >= o.x && x < o.x + 32 && y >= o.y && y < o.y + 32)
            return &o;
    }
    return nullptr;
}

// Lets the animation advance once per clock value that is a multiple of n, however often a frame
// is drawn. With n = 3, clock 6 passes once, a second call at 6 is skipped, and 9 passes again.
bool ObjectLayer::SkipTick(int32_t n)
{
    if (n <= 0)
        n = 1;
    const int32_t clock = theEngine.AnimationClock;
    if (clock % n != 0 || clock == lastClock_)
        return true;
    lastClock_ = clock;
    return false;
}

// A width of -1 makes DrawObjects measure the label again at the next draw.
void ObjectLayer::ForgetLabelSizes()
{
    for (GroundObject& o : objects_)
        o.labelWidth = -1;
}

void ObjectLayer::DrawAll(uint32_t* view, int32_t pitch, OverlayCanvas* canvas)
{
    DrawObjects(view, pitch, canvas);
    Advance();
}

void ObjectLayer::Advance()
{
    if (SkipTick(3))
        return;
    for (GroundObject& o : objects_) {
        const ObjectInfo* info = FindInfo(o.icon);
        if (!info || !info->sheet || info->frameCount <= 0 || info->delay <= 0)
            continue;
        // Only the items in view wrap; the others count on.
        if (++o.tick > 10000 && InView(o, *info))
            o.tick = 0;
    }
}

// Allows a margin of two frames on each side of a 384 by 320 view: a sheet 32 pixels wide counts
// as visible for sx from -64 to 448.
bool ObjectLayer::InView(const GroundObject& o, const ObjectInfo& info) const
{
    const EngineState& e = theEngine;
    const int32_t sx = o.x - e.cameraX, sy = o.y - e.cameraY;
    const int32_t w = info.sheet->FrameWidth(), h = info.sheet->FrameHeight();
    return !(sx < -2 * w || sy < -2 * h || sx > 384 + 2 * w || sy > 320 + 2 * h);
}

// Must cover everything DrawObjects uses, with the same tests for skipping an item; a new
// influence on the drawing has to be added here too, or two different pictures could share a key.
// The label size belongs to it because the first draw changes it from -1.
void ObjectLayer::AddToKey(FrameKey& key) const
{
    const EngineState& e = theEngine;
    key.Add(int64_t{e.FightMode}).Add(static_cast<const void*>(BoldLabelFont()));
    for (const GroundObject& o : objects_) {
        const ObjectInfo* info = FindInfo(o.icon);
        if (!info || !info->sheet || info->frameCount <= 0 || info->delay <= 0 || !InView(o, *info))
            continue;
        key.Add(static_cast<const void*>(info)).Add(int64_t{(o.tick / info->delay) % info->frameCount});
        key.Add(int64_t{o.x - e.cameraX}).Add(int64_t{o.y - e.cameraY}).Add(o.name);
        key.Add(int64_t{o.labelWidth}).Add(int64_t{o.labelHeight});
    }
}

void ObjectLayer::DrawObjects(uint32_t* view, int32_t pitch, OverlayCanvas* canvas)
{
    const EngineState& e = theEngine;
    const CanvasFont* font = BoldLabelFont();
    for (GroundObject& o : objects_) {
        const ObjectInfo* info = FindInfo(o.icon);
        if (!info || !info->sheet || info->frameCount <= 0 || info->delay <= 0 || !InView(o, *info))
            continue;
        // Each frame lasts delay ticks: with delay 4 and 5 frames, tick 25 gives 25 / 4 = 6, and 6
        // % 5 shows frame 1. The skip test above keeps both divisors above zero.
        const int32_t frame = (o.tick / info->delay) % info->frameCount;
        const int32_t sx = o.x - e.cameraX, sy = o.y - e.cameraY;
        // The sheet draws only frames it has, so a short sheet shows gaps.
        if (e.FightMode == 0)
            info->sheet->DrawFrameBehind(frame, sx, sy, view, pitch);
        else
            info->sheet->DrawFrame(frame, sx, sy, view, pitch);
        if (!canvas)
            continue;
        canvas->Save();
        canvas->SelectFont(font);
        // The text is measured once and the size kept with the item, as measuring needs the canvas
        // and its selected font.
        if (o.labelWidth < 0) {
            const CanvasSize size = canvas->TextExtent(o.name);
            o.labelWidth = size.width;
            o.labelHeight = size.height;
        }
        canvas->SetTransparentBackground(true);
        canvas->SetTextColor(255, 215, 35);
        // The label's box ends at the item's top edge and starts a third of its width to the left:
        // 60 pixels wide at sx 100, it runs from 80 to 140.
        const int32_t left = sx - o.labelWidth / 3, top = sy - o.labelHeight;
        canvas->DrawTextCentred({ViewScale::ToOverlayX(left), ViewScale::ToOverlayY(top),
                                 ViewScale::ToOverlayX(left + o.labelWidth), ViewScale::ToOverlayY(sy)},
                                o.name);
        canvas->Restore();
    }
}

}  // namespace kestrin
