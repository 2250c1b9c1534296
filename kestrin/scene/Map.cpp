#include "kestrin/scene/Map.h"

#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/DebugTrace.h"
#include "kestrin/scene/DepthGrid.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/GbkToPinyin.h"
#include "kestrin/scene/LabelFonts.h"
#include "kestrin/scene/LocalAnimations.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/ModelSet.h"
#include "kestrin/scene/NpcActor.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/view/OverlayCanvas.h"
#include "kestrin/scene/PaintPump.h"
#include "kestrin/view/ResourceFile.h"
#include "kestrin/scene/SceneHost.h"
#include "kestrin/scene/SceneSound.h"
#include "kestrin/scene/SceneText.h"
#include "kestrin/view/ViewClip.h"
#include "kestrin/view/ViewScale.h"
#include "kestrin/view/XBitmap.h"
#include "platform/fs/PathResolver.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kPictureKey = 0xFF0000F8;
const char* const kStandardPoint = "标准点";

int32_t ReadLe32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A record of a text table takes bytes of the file; a larger count is damage.
int32_t Records(const ResourceFile& file, int32_t count)
{
    return std::clamp(count, 0, file.GetSize());
}

std::string ReadField(ResourceFile& file, const char* key, int32_t bytes)
{
    std::vector<char> buffer(static_cast<std::size_t>(bytes) + 1, 0);
    file.GetString(key, buffer.data(), bytes + 1);
    return buffer.data();
}

DepthGrid* Depth()
{
    return static_cast<DepthGrid*>(theEngine.depthGrid);
}

template <typename T>
void Replace(T*& slot, T* fresh)
{
    delete slot;
    slot = fresh;
}

bool Inside(int32_t px, int32_t py, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return px >= left && px < right && py >= top && py < bottom;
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
    e.mainCharacter = nullptr;
    e.hoveredActor = nullptr;
    delete e.mapPicture;
    e.mapPicture = nullptr;
}

Map* Map::Current()
{
    return dynamic_cast<Map*>(theEngine.map);
}

// ---- shared assets ----

void Map::LoadSharedAssets()
{
    if (sharedAssetsLoaded)
        return;
    ResourceFile system;
    if (!system.Open("GameData\\TgaPixel\\system.txt")) {
        DebugTrace("$tFail to open system file!");
        return;
    }
    tileInfos.clear();
    tilePictures.clear();
    const int32_t count = system.GetSize() > 0 ? Records(system, system.GetInt("Number")) : 0;
    for (int32_t i = 0; i < count; ++i) {
        TileInfo t;
        t.name = ReadField(system, "Name", 31);
        if (t.name.empty())
            continue;
        t.middle = ReadField(system, "middle", 31);
        t.reverse = ReadField(system, "reverse", 31);
        t.brushType = system.GetInt("brush");
        t.pictureId = system.GetInt("picture");
        t.name = GbkToPinyin(t.name);
        tileInfos.push_back(std::move(t));
    }
    system.Free();
    for (const TileInfo& t : tileInfos) {
        auto picture = std::make_unique<XBitmap>();
        picture->LoadPng(("GameData\\TgaPixel\\" + t.name + ".png").c_str());
        tilePictures.emplace_back(t.name, std::move(picture));
    }
    LoadBuildingTable();
    PumpPaintMessages();
    EngineState& e = theEngine;
    Replace(e.modelSet, new ModelSet);
    e.modelSet->LoadInfoTable("GameData\\Model\\model.txt");
    e.modelSet->LoadModels();
    sharedAssetsLoaded = true;
}

bool Map::LoadBuildingTable()
{
    buildingPictures.clear();
    ResourceFile table;
    if (!table.Open("GameData\\Building\\Data\\System.txt")) {
        DebugTrace("$sFail to open file..........FAIL!");
        return false;
    }
    const int32_t count = Records(table, table.GetInt("nNum"));
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = ReadField(table, "Name", 127);
        if (name.empty())
            continue;
        table.GetInt("id");
        names.push_back(ConvertAssetName(name));
    }
    for (const std::string& name : names) {
        auto picture = std::make_unique<XBitmap>();
        picture->LoadPng(("GameData\\Building\\Data\\" + name).c_str());
        buildingPictures.emplace_back(name, std::move(picture));
    }
    return true;
}

bool Map::LoadMapTitles()
{
    ResourceFile file;
    if (!file.Open("GameData\\MapTitle\\Title.txt"))
        return false;
    // The table has four places; further plates are not read.
    const int32_t count = std::min(Records(file, file.GetInt("nNum")), 4);
    for (int32_t i = 0; i < count; ++i) {
        TitlePlate& p = titlePlates[static_cast<std::size_t>(i)];
        p.name = ReadField(file, "name", 31);
        p.initX = file.GetInt("initx");
        p.initY = file.GetInt("inity");
        p.pointX = file.GetInt("nPointX");
        p.pointY = file.GetInt("nPointY");
    }
    for (int32_t i = 0; i < count; ++i) {
        TitlePlate& p = titlePlates[static_cast<std::size_t>(i)];
        if (!p.name.empty())
            p.picture.LoadPng(("GameData\\MapTitle\\" + p.name).c_str());
        p.picture.SetColorKey(kPictureKey);
    }
    return true;
}

const TileInfo* Map::FindTileInfo(int32_t pictureId) const
{
    for (const TileInfo& t : tileInfos)
        if (t.pictureId == pictureId)
            return &t;
    return nullptr;
}

const XBitmap* Map::FindTilePicture(const std::string& name) const
{
    for (const auto& [n, picture] : tilePictures)
        if (SameName(n, name))
            return picture.get();
    return nullptr;
}

XBitmap* Map::FindBuildingPicture(const std::string& name) const
{
    for (const auto& [n, picture] : buildingPictures)
        if (SameName(n, name))
            return picture.get();
    return nullptr;
}

// ---- one map ----

std::string Map::FallbackMapName(const char* mapName, const char* roomName)
{
    struct Row {
        std::vector<const char*> any;
        bool all;
        const char* folder;
    };
    static const Row kRows[] = {
        {{"港", "滩"}, false, "泉州海港"},
        {{"海", "湖", "河", "江", "岛"}, false, "佛山大海"},
        {{"沙", "漠"}, true, "黄河沙漠1"},
        {{"洞", "窟"}, false, "华山山洞"},
        {{"店", "客", "楼", "屋", "房", "室", "院", "殿"}, false, "扬州客店"},
        {{"寺", "庙"}, false, "华山村"},
        {{"城", "镇", "街", "道"}, false, "杭州青石大道1"},
        {{"山", "峰", "崖", "谷", "路", "雪", "冰"}, false, "扬州山路1"},
        {{"林", "森", "草", "村"}, false, "扬州草地1"},
    };
    for (const char* name : {mapName, roomName}) {
        if (!name || !*name)
            continue;
        for (const Row& row : kRows) {
            // Keywords count only as whole characters of the name.
            bool any = false, all = true;
            for (const char* k : row.any) {
                const bool has = ContainsGbkChar(name, k);
                any |= has;
                all &= has;
            }
            if (row.all ? all : any)
                return row.folder;
        }
    }
    return "无人岛";
}

void Map::InstallEmptyMap()
{
    EngineState& e = theEngine;
    width = height = 0;
    e.mapTilesWide = e.mapTilesHigh = 0;
    e.mapWidth = e.mapHeight = 0;
    cells.clear();
    buildings.clear();
    moreToRender = false;
    nextColumn = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mapLock);
        Replace(e.mapPicture, new XBitmap);
        e.mapPicture->SetColorKey(kPictureKey);
    }
    auto* depth = new DepthGrid;
    depth->Build(0, 0);
    Replace(e.depthGrid, static_cast<DepthCells*>(depth));
    auto* grid = new ObstacleGrid;
    grid->Build(0, 0, cells, tileInfos);
    Replace(e.obstacleGrid, static_cast<EngineObject*>(grid));
    localAnimations = std::make_unique<LocalAnimations>();
    entries.clear();
    if (e.hoveredActor)
        e.hoveredActor = nullptr;
    Replace(e.actorManager, new ActorManager);
    walkToExit = false;
    targetExitName.clear();
    if (ObjectLayer* layer = ObjectLayer::Current())
        layer->Clear();
    exitsUnmatched = true;
}

bool Map::ReadBackMap(const std::string& folder)
{
    ResourceFile file;
    if (!file.Open((folder + "back.map").c_str())) {
        DebugTrace("$tFail to open map file!");
        return false;
    }
    uint8_t header[44];
    if (file.Read(header, sizeof header) != static_cast<int32_t>(sizeof header))
        return false;
    const int32_t w = ReadLe32(header + 36), h = ReadLe32(header + 40);
    // The header must fit the cap and the cells the file holds.
    if (w <= 0 || h <= 0 || w > kMaxTiles || h > kMaxTiles)
        return false;
    const int32_t bytes = w * h * 2;
    if (file.GetSize() - 44 < bytes)
        return false;
    cells.assign(file.Data() + 44, file.Data() + 44 + bytes);
    width = w;
    height = h;
    EngineState& e = theEngine;
    e.mapTilesWide = w;
    e.mapTilesHigh = h;
    e.mapWidth = w * 16;
    e.mapHeight = h * 16;
    return true;
}

void Map::ReadBuildings(const std::string& path)
{
    buildings.clear();
    ResourceFile file;
    if (!file.Open(path.c_str()) || file.GetSize() == 0)
        return;
    const int32_t count = Records(file, file.GetInt("Number"));
    for (int32_t i = 0; i < count; ++i) {
        BuildingPlacement b;
        b.name = ReadField(file, "Name", 31);
        b.x = file.GetInt("nPointX");
        b.y = file.GetInt("nPointY");
        b.depth = file.GetInt("nDepth");
        auto at = std::find_if(buildings.begin(), buildings.end(),
                               [&](const BuildingPlacement& o) { return o.depth < b.depth; });
        buildings.insert(at, std::move(b));
    }
}

void Map::ReadEntries(const std::string& path)
{
    entries.clear();
    ResourceFile file;
    if (!file.Open(path.c_str()))
        return;
    const int32_t count = Records(file, file.GetInt("nums"));
    for (int32_t i = 0; i < count; ++i) {
        MapEntry m;
        m.x = file.GetInt("x");
        m.y = file.GetInt("y");
        m.w = file.GetInt("w");
        m.h = file.GetInt("h");
        m.name = ReadField(file, "EntryName", 63);
        m.arrivalX = file.GetInt("initX") / 2 * 2;
        m.arrivalY = file.GetInt("initY") / 2 * 2;
        entries.push_back(std::move(m));
    }
}

bool Map::LoadMap(const char* name)
{
    EngineState& e = theEngine;
    e.cameraX = e.cameraY = 0;
    const std::string wanted = name ? name : "";
    mapName = FieldText(wanted, 63);
    // A name from the server names a folder inside GameData\map and nothing else.
    const bool safe = PathResolver::IsSafeServerName(wanted) && wanted.size() <= 63;
    const std::string folder = "GameData\\map\\" + wanted + "\\";
    if (!safe || !ReadBackMap(folder)) {
        InstallEmptyMap();
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mapLock);
        Replace(e.mapPicture, new XBitmap);
        if (!e.mapPicture->Create(width * 16, height * 16)) {
            DebugTrace("$tCreate back ground..ERROR!");
            InstallEmptyMap();
            return false;
        }
        e.mapPicture->SetColorKey(kPictureKey);
    }
    ReadBuildings(folder + "back.txt");
    auto* depth = new DepthGrid;
    Replace(e.depthGrid, static_cast<DepthCells*>(depth));
    if (!depth->Build(width, height)) {
        DebugTrace("Load depth data.........FAIL!");
        InstallEmptyMap();
        return false;
    }
    auto* grid = new ObstacleGrid;
    Replace(e.obstacleGrid, static_cast<EngineObject*>(grid));
    if (!grid->Build(width, height, cells, tileInfos)) {
        DebugTrace("Load obstacle data.........FAIL!");
        InstallEmptyMap();
        return false;
    }
    StartBackgroundRender();
    PumpPaintMessages();
    localAnimations = std::make_unique<LocalAnimations>();
    localAnimations->Load((folder + "config.txt").c_str());
    ReadEntries(folder + "entry.txt");
    e.hoveredActor = nullptr;
    Replace(e.actorManager, new ActorManager);
    walkToExit = false;
    targetExitName.clear();
    ObjectLayer* layer = ObjectLayer::Current();
    if (layer)
        layer->Clear();
    int32_t sx = 0, sy = 0;
    if (layer && StandardPoint(sx, sy))
        layer->SetOrigin(sx, sy);
    UpdateCaption();
    exitsUnmatched = true;
    return true;
}

bool Map::StandardPoint(int32_t& x, int32_t& y) const
{
    for (const MapEntry& m : entries)
        if (m.name == kStandardPoint) {
            x = m.arrivalX;
            y = m.arrivalY;
            return true;
        }
    return false;
}

void Map::KeepStandardPointOnly()
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const MapEntry& m) { return m.name != kStandardPoint && !m.synthesised; }),
                  entries.end());
}

bool Map::EnterScene(const char* name, const char* roomName)
{
    if (busy)
        return false;
    LoadSharedAssets();
    busy = true;
    EngineState& e = theEngine;
    e.InWorld = 1;
    if (!LoadMap(name)) {
        if (!LoadMap(FallbackMapName(name, roomName).c_str()))
            LoadMap("无人岛");
        KeepStandardPointOnly();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(RenderLock);
        FollowAvatar();
    }
    e.InWorld = 1;
    busy = false;
    hoveredExitName.clear();
    hoverWidth = -1;
    scanlineFrames = 5;
    bannerExpiry = FrameClockNow() + 2000;
    if (roomName && *roomName)
        bannerText = FieldText(roomName, 63);
    else if (name && *name)
        bannerText = FieldText(name, 63);
    else
        bannerText.clear();
    PlaySceneSound(1);
    TheSceneHost().ActivateGameView();
    return true;
}

// ---- the background picture ----

void Map::BuildTileLookup()
{
    tileLookup_.fill({nullptr, nullptr});
    for (int32_t id = 0; id < 256; ++id) {
        const TileInfo* t = FindTileInfo(id);
        tileLookup_[static_cast<std::size_t>(id)] = {t, t ? FindTilePicture(t->name) : nullptr};
    }
}

void Map::RenderColumn(int32_t tx)
{
    XBitmap* background = theEngine.mapPicture;
    if (!background || tx < 0 || tx >= width)
        return;
    const int32_t pixelWidth = width * 16, pixelHeight = height * 16;
    for (int32_t ty = 0; ty < height; ++ty) {
        const std::size_t at = 2 * (static_cast<std::size_t>(tx) * height + ty);
        const uint8_t c0 = cells[at], c1 = cells[at + 1];
        if (c0 == 0)
            continue;
        const auto [info, picture] = tileLookup_[c1];
        if (!info || !picture)
            continue;
        const int32_t i = c0 - 1, k = info->TilesPerRow();
        const int32_t sx = (i % k) * 16, sy = (i / k) * 16;
        // Only whole blocks of the sheet are copied.
        if (sx < 0 || sy < 0 || sx >= pixelWidth || sy >= pixelHeight || sx + 16 > picture->Width() ||
            sy + 16 > picture->Height())
            continue;
        background->CopyRect(*picture, tx * 16, ty * 16, sx, sy, 16, 16);
    }
}

void Map::StartBackgroundRender()
{
    moreToRender = false;
    nextColumn = 0;
    if (cells.empty() || width <= 0 || height <= 0)
        return;
    BuildTileLookup();
    const int32_t n = std::min(width, 34);
    for (int32_t tx = 0; tx < n; ++tx) {
        {
            std::lock_guard<std::recursive_mutex> lock(mapLock);
            RenderColumn(tx);
        }
        PumpPaintMessages();
    }
    LoadBuilding();
    if (SceneEntered == 0)
        SceneEntered = 1;
    if (n < width) {
        nextColumn = n;
        moreToRender = true;
        TheSceneHost().ArmBackgroundTimer();
    }
}

bool Map::RenderBackgroundSlice()
{
    if (!moreToRender || cells.empty())
        return false;
    const int32_t end = std::min(nextColumn + 4, width);
    {
        std::lock_guard<std::recursive_mutex> lock(mapLock);
        for (int32_t tx = nextColumn; tx < end; ++tx)
            RenderColumn(tx);
    }
    PumpPaintMessages();
    nextColumn = end;
    if (end < width)
        return true;
    moreToRender = false;
    LoadBuilding();
    return false;
}

void Map::PlaceBuilding(const BuildingPlacement& b)
{
    ResourceFile file;
    if (!file.Open(("GameData\\Building\\" + b.name + ".txt").c_str()) || file.GetSize() == 0)
        return;
    EngineState& e = theEngine;
    DepthGrid* depth = Depth();
    ObstacleGrid* grid = ObstacleGrid::Current();
    const int32_t count = Records(file, file.GetInt("Number"));
    for (int32_t i = 0; i < count; ++i) {
        const std::string piece = ConvertAssetName(ReadField(file, "Name", 127));
        const int32_t px = b.x + file.GetInt("nPointX");
        const int32_t py = b.y + file.GetInt("nPointY");
        file.GetInt("nMaxHeight");
        const int32_t walk = file.GetInt("nWalk");
        const int32_t cx = px / 16, cy = py / 16;
        const bool inMap = cx >= 0 && cy >= 0 && cx < width && cy < height;
        if (walk == 0 || walk == 1) {
            if (!inMap)
                continue;
            if (walk == 0 && grid)
                grid->Block(cx, cy);
            if (walk == 1 && depth)
                depth->Set(cx, cy, b.depth);
        }
        XBitmap* picture = FindBuildingPicture(piece);
        if (!picture || !e.mapPicture)
            continue;
        picture->SetColorKey(kPictureKey);
        std::lock_guard<std::recursive_mutex> lock(mapLock);
        e.mapPicture->DrawKeyed(*picture, px, py);
    }
}

void Map::LoadBuilding()
{
    for (const BuildingPlacement& b : buildings) {
        PlaceBuilding(b);
        PumpPaintMessages();
    }
}

// ---- drawing ----

namespace {

bool Before(uint32_t now, uint32_t expiry)
{
    return expiry != 0 && static_cast<int32_t>(expiry - now) > 0;
}

CanvasRect OverlayRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {ViewScale::ToOverlayX(left), ViewScale::ToOverlayY(top), ViewScale::ToOverlayX(right),
            ViewScale::ToOverlayY(bottom)};
}

// Side of a new exit: 0 top, 1 right, 2 bottom, 3 left; -1 when dir names none.
int SideOf(const std::string& dir)
{
    const std::string d = LowerAscii(FieldText(dir, 39));
    auto has = [&](const char* w) { return FindWhole(d, w) != std::string::npos; };
    if (has("northeast") || has("ne"))
        return 1;
    if (has("northwest") || has("nw"))
        return 3;
    if (has("southeast") || has("se"))
        return 1;
    if (has("southwest") || has("sw"))
        return 3;
    if (has("east") || d == "e")
        return 1;
    if (has("west") || d == "w")
        return 3;
    if (has("north") || d == "n")
        return 0;
    if (has("up") || d == "u")
        return 0;
    if (has("south") || d == "s")
        return 2;
    if (has("down") || d == "d")
        return 2;
    struct Pair {
        const char* text;
        int side;
    };
    static const Pair kPairs[] = {{"东", 1}, {"南", 2}, {"西", 3}, {"北", 0}, {"上", 0}, {"下", 2}};
    std::size_t best = std::string::npos;
    int side = -1;
    for (const Pair& p : kPairs) {
        const std::size_t at = FindWhole(dir, p.text);
        if (at < best) {
            best = at;
            side = p.side;
        }
    }
    return side;
}

void PushUnique(std::vector<std::string>& list, const std::string& name, std::size_t limit)
{
    if (name.empty() || list.size() >= limit)
        return;
    for (const std::string& n : list)
        if (SameName(n, name))
            return;
    list.push_back(name);
}

} // namespace

void Map::CopyBackground(uint32_t* view, int32_t pitch)
{
    const EngineState& e = theEngine;
    std::lock_guard<std::recursive_mutex> lock(mapLock);
    if (!e.mapPicture || !e.mapPicture->Pixels())
        return;
    // A map smaller than the view has a negative camera; a rectangle leaving
    // the picture would draw nothing, so take only the part the picture holds.
    const int32_t left = std::max<int32_t>(e.cameraX, 0), top = std::max<int32_t>(e.cameraY, 0);
    const int32_t right = std::min<int32_t>(e.cameraX + 384, e.mapPicture->Width());
    const int32_t bottom = std::min<int32_t>(e.cameraY + 320, e.mapPicture->Height());
    if (right <= left || bottom <= top)
        return;
    e.mapPicture->BlitRectToView(left - e.cameraX, top - e.cameraY, left, top, right - left, bottom - top, view, pitch);
}

void Map::Draw(uint32_t* view, int pitch, OverlayCanvas* canvas)
{
    EngineState& e = theEngine;
    if (busy) {
        CopyBackground(view, pitch);
        return;
    }
    if (e.mainCharacter && walkToExit) {
        std::string name;
        int32_t ax = 0, ay = 0;
        if (ExitReached(name, ax, ay)) {
            goCommand = FieldText("go 0 " + name, 63);
            goPending = true;
            e.InWorld = 1;
            walkToExit = false;
            targetExitName.clear();
        }
    }
    CopyBackground(view, pitch);
    if (ObjectLayer* layer = ObjectLayer::Current())
        layer->DrawAll(view, pitch, canvas);
    if (localAnimations)
        localAnimations->DrawAll(view, pitch);
    if (ActorManager* actors = ActorManager::Current())
        actors->DrawAll(view, pitch, canvas);
    MatchExits();
    ResolvePendingArrival();
    DrawExits(view, pitch, canvas);
    DrawOverlay(canvas);
    DrawHoverLabel(view, pitch, canvas);
}

void Map::ResolvePendingArrival()
{
    if (!arrivalPending)
        return;
    EngineState& e = theEngine;
    int32_t x = 100, y = 180;
    if (e.mainCharacter) {
        x = e.mainCharacter->x;
        y = e.mainCharacter->y;
    }
    if (!ResolveArrivalPoint(x, y)) {
        // Once the room's exits are matched nothing more can match: the caller's
        // stand-by point stays, reported once, and the arrival is over.
        if (!exitsUnmatched)
            arrivalPending = false;
        return;
    }
    if (e.mainCharacter) {
        e.mainCharacter->x = x;
        e.mainCharacter->y = y;
    }
    FollowAvatar();
    TheSceneHost().SendCommandLine("loc 0 " + std::to_string(x) + " " + std::to_string(y));
}

void Map::AfterFrame()
{
    if (!goPending)
        return;
    goPending = false;
    if (!goCommand.empty())
        TheSceneHost().SendCommandLine(goCommand);
    goCommand.clear();
}

bool Map::ExitReached(std::string& name, int32_t& x, int32_t& y) const
{
    const MainCharacter* avatar = theEngine.mainCharacter;
    if (!avatar)
        return false;
    for (const MapEntry& m : entries) {
        if (!SameName(m.name, targetExitName))
            continue;
        const int32_t l = m.x - 12, t = m.y - 12, r = m.x + m.w + 12, b = m.y + m.h + 12;
        if (Inside(avatar->x, avatar->y, l, t, r, b) || Inside(avatar->x, avatar->y + 16, l, t, r, b)) {
            name = m.name;
            x = m.arrivalX == -1 ? avatar->x : m.arrivalX;
            y = m.arrivalY == -1 ? avatar->y : m.arrivalY;
            return true;
        }
    }
    return false;
}

void Map::MatchExits()
{
    SceneHost& host = TheSceneHost();
    std::vector<SceneExit> exits;
    if (!exitsUnmatched || !host.RoomExits(exits))
        return;
    const EngineState& e = theEngine;
    int32_t W = e.mapWidth < 64 ? e.mapTilesWide : e.mapWidth;
    if (W < 64)
        W = 384;
    int32_t H = e.mapHeight < 64 ? e.mapTilesHigh : e.mapHeight;
    if (H < 64)
        H = 320;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const MapEntry& m) {
                                     if (!m.synthesised)
                                         return false;
                                     for (const SceneExit& x : exits)
                                         if (SameName(m.name, x.id))
                                             return false;
                                     return true;
                                 }),
                  entries.end());
    int32_t count[4] = {};
    for (const MapEntry& m : entries) {
        if (!m.IsExit())
            continue;
        const int32_t cx = m.CentreX(), cy = m.CentreY();
        if (cy < H / 4)
            ++count[0];
        else if (cx > 3 * W / 4)
            ++count[1];
        else if (cy > 3 * H / 4)
            ++count[2];
        else if (cx < W / 4)
            ++count[3];
    }
    const ObstacleGrid* grid = ObstacleGrid::Current();
    for (const SceneExit& x : exits) {
        if (x.id.empty())
            continue;
        bool matched = false;
        for (MapEntry& m : entries) {
            const bool byId = SameName(m.name, x.id);
            if (byId || (!x.name.empty() && SameName(m.name, x.name))) {
                if (!byId)
                    m.name = FieldText(x.id, 63);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        int side = SideOf(x.dir);
        if (side < 0)
            side = (count[0] + count[1] + count[2] + count[3]) % 4;
        const int32_t n = count[side]++;
        int32_t px = 0, py = 0;
        switch (side) {
        case 0: px = W / 2 + 52 * n - 52; py = 56; break;
        case 1: px = W - 64; py = H / 2 + 52 * n - 52; break;
        case 2: px = W / 2 + 52 * n - 52; py = H - 60; break;
        default: px = 64; py = H / 2 + 52 * n - 52; break;
        }
        if (side != 3)
            px = std::max(px, 24);
        py = std::max(py, 24);
        px = std::min(px, W - 24);
        py = std::min(py, H - 24);
        if (grid && !grid->IsWalkable(px, py)) {
            static constexpr int32_t kInX[4] = {0, -4, 0, 4};
            static constexpr int32_t kInY[4] = {4, 0, -4, 0};
            int32_t sx = px, sy = py;
            for (int step = 0; step < 40; ++step) {
                sx += kInX[side];
                sy += kInY[side];
                if (sx < 8 || sx >= W - 8 || sy < 8 || sy >= H - 8)
                    break;
                if (grid->IsWalkable(sx, sy)) {
                    px = sx;
                    py = sy;
                    break;
                }
            }
        }
        MapEntry m;
        m.x = px - 28;
        m.y = py - 20;
        m.w = 56;
        m.h = 40;
        m.arrivalX = px / 2 * 2;
        m.arrivalY = py / 2 * 2;
        m.synthesised = true;
        m.name = FieldText(x.id, 63);
        m.label = FieldText(x.name, 63);
        entries.push_back(std::move(m));
    }
    for (MapEntry& m : entries) {
        if (!m.IsExit())
            continue;
        for (const SceneExit& x : exits)
            if (SameName(m.name, x.id) || (!x.name.empty() && SameName(m.name, x.name))) {
                m.label = FieldText(x.name.empty() ? x.id : x.name, 63);
                break;
            }
    }
    exitsUnmatched = false;
}

void Map::SetArrivalHints(const char* hint0, const char* hint1, const char* hint2)
{
    const char* hints[3] = {hint0, hint1, hint2};
    arrivalPending = false;
    for (int i = 0; i < 3; ++i) {
        arrivalHints[static_cast<std::size_t>(i)] = hints[i] ? FieldText(hints[i], 63) : std::string();
        arrivalPending |= !arrivalHints[static_cast<std::size_t>(i)].empty();
    }
}

bool Map::ResolveArrivalPoint(int32_t& x, int32_t& y)
{
    if (!arrivalPending)
        return false;
    std::vector<std::string> candidates;
    for (const std::string& h : arrivalHints)
        PushUnique(candidates, h, 8);
    std::vector<SceneExit> exits;
    TheSceneHost().RoomExits(exits);
    for (const SceneExit& e : exits) {
        bool related = false;
        for (int i = 1; i <= 2; ++i) {
            const std::string& h = arrivalHints[static_cast<std::size_t>(i)];
            related |= !h.empty() && (SameName(e.id, h) || SameName(e.name, h));
        }
        if (related) {
            PushUnique(candidates, e.id, 8);
            PushUnique(candidates, e.name, 8);
        }
    }
    for (const std::string& c : candidates) {
        int32_t tx = x, ty = y;
        if (FindEntryPoint(c.c_str(), tx, ty)) {
            x = tx;
            y = ty;
            arrivalPending = false;
            return true;
        }
    }
    return false;
}

bool Map::FindEntryPoint(const char* name, int32_t& x, int32_t& y)
{
    std::vector<std::string> candidates;
    const std::string wanted = name ? name : "";
    PushUnique(candidates, wanted, 6);
    std::vector<SceneExit> exits;
    if (!wanted.empty() && TheSceneHost().RoomExits(exits))
        for (const SceneExit& e : exits)
            if (SameName(e.id, wanted) || SameName(e.name, wanted)) {
                PushUnique(candidates, e.id, 6);
                PushUnique(candidates, e.name, 6);
            }
    bool standard = false;
    int32_t stdX = 0, stdY = 0;
    for (const MapEntry& m : entries) {
        if (m.name == kStandardPoint) {
            if (!standard) {
                standard = true;
                stdX = m.arrivalX;
                stdY = m.arrivalY;
            }
            continue;
        }
        bool named = false;
        for (const std::string& c : candidates)
            named |= SameName(m.name, c);
        if (!named)
            continue;
        if (m.x >= 0 && m.y >= 0 && m.w > 0 && m.h > 0) {
            x = m.CentreX() / 2 * 2;
            y = m.CentreY() / 2 * 2;
            return true;
        }
        if (m.arrivalX > 0 || m.arrivalY > 0) {
            x = m.arrivalX;
            y = m.arrivalY;
            return true;
        }
    }
    if (standard) {
        x = stdX;
        y = stdY;
    }
    return false;
}

void Map::FollowAvatar()
{
    if (const MainCharacter* avatar = theEngine.mainCharacter)
        CentreCamera(avatar->x, avatar->y);
}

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
    const int32_t dw = std::max(1, w * percent / 100), dh = std::max(1, h * percent / 100);
    const uint32_t key = picture.ColorKey();
    for (int32_t r = 0; r < dh; ++r) {
        const int32_t vy = y + r;
        if (vy < 0 || vy >= kViewHeight)
            continue;
        const uint32_t* row = src + static_cast<int64_t>(r * h / dh) * w;
        uint32_t* out = view + static_cast<int64_t>(vy) * pitch;
        for (int32_t c = 0; c < dw; ++c) {
            const int32_t vx = x + c;
            if (vx < 0 || vx >= kViewWidth)
                continue;
            const uint32_t p = row[c * w / dw];
            if (p == key)
                continue;
            const uint32_t v = out[vx];
            uint32_t mixed = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int32_t a = static_cast<int32_t>(v >> shift & 0xFF), b = static_cast<int32_t>(p >> shift & 0xFF);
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
    int32_t px = e.cameraX + 192, py = e.cameraY + 160;
    if (e.mainCharacter) {
        px = e.mainCharacter->x;
        py = e.mainCharacter->y;
    }
    const CanvasFont font("SimSun", 12, true);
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
        if (vx < -40 || vx > 424 || vy < -40 || vy > 360)
            continue;
        if (!hoveredExitName.empty() && SameName(m.name, hoveredExitName))
            continue;
        const int64_t dx = cx - px, dy = cy - py;
        const bool near = dx * dx + dy * dy <= 40000;
        const int32_t s = near ? 50 : 40, limit = near ? 10 : 8, alpha = near ? 120 : 95;
        const int32_t mx = ViewScale::ToOverlayX(vx), my = ViewScale::ToOverlayY(vy);
        for (int32_t r = -2; r <= 2; ++r) {
            const int32_t half = 2 - std::abs(r);
            canvas->Line(mx - half, my + r, mx + half + 1, my + r, fill, 1);
        }
        const int32_t diamond[5][2] = {{0, -4}, {4, 0}, {0, 4}, {-4, 0}, {0, -4}};
        for (int k = 0; k < 4; ++k)
            canvas->Line(mx + diamond[k][0], my + diamond[k][1], mx + diamond[k + 1][0], my + diamond[k + 1][1], dark, 1);
        for (int k = 0; k < 4; ++k)
            canvas->Line(mx + diamond[k][0] / 2, my + diamond[k][1] / 2, mx + diamond[k + 1][0] / 2,
                         my + diamond[k + 1][1] / 2, light, 1);
        const TitlePlate& plate = titlePlates[static_cast<std::size_t>(PickTitlePlate(cx, cy, plateWidth))];
        if (!plate.picture.Pixels())
            continue;
        BlendScaled(plate.picture, vx - plate.initX * s / 100, vy - plate.initY * s / 100, alpha, view, pitch, s);
        std::string text = m.label.empty() ? m.name : m.label;
        TruncateGbk(text, limit);
        if (text.empty())
            continue;
        const CanvasSize size = canvas->TextExtent(text);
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
    const int32_t vw = scaled ? theDisplayState.viewWidth : 384, vh = scaled ? theDisplayState.viewHeight : 320;
    canvas->Save();
    canvas->FrameRect({0, 0, vw, vh}, {18, 22, 32});
    canvas->FrameRect({1, 1, vw - 1, vh - 1}, {18, 22, 32});
    canvas->FrameRect({2, 2, vw - 2, vh - 2}, {170, 145, 90});
    if (scanlineFrames > 0) {
        for (int32_t y = 0; y < vh; y += 3)
            canvas->FillRect({0, y, vw, y + 1}, {12, 14, 20});
        --scanlineFrames;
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
        markerExpiry = 0;
    }
    canvas->SetTransparentBackground(true);
    if (Before(now, bannerExpiry) && !bannerText.empty()) {
        std::string text = bannerText;
        TruncateGbk(text, 18);
        const CanvasFont font("SimSun", 20, true);
        canvas->SelectFont(&font);
        const CanvasSize size = canvas->TextExtent(text);
        const int32_t bw = std::max(size.width + 56, 120), bh = std::max(size.height + 24, 36);
        const int32_t cx = vw / 2, cy = vh / 5;
        const CanvasRect box{cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2};
        canvas->FillRect(box, {16, 22, 34});
        canvas->FrameRect(box, {210, 185, 110});
        canvas->FrameRect({box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, {210, 185, 110});
        canvas->SetTextColor(0, 0, 0);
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

const MapEntry* Map::HitExit(int32_t x, int32_t y) const
{
    const EngineState& e = theEngine;
    const int32_t qx = e.cameraX + x, qy = e.cameraY + y;
    for (const MapEntry& m : entries)
        if (m.IsExit() && Inside(qx, qy, m.x - 16, m.y - 16, m.x + m.w + 16, m.y + m.h + 16))
            return &m;
    return nullptr;
}

void Map::DrawHoverLabel(uint32_t* view, int32_t pitch, OverlayCanvas* canvas)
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
    if (!SameName(hit->name, hoveredExitName)) {
        hoveredExitName = FieldText(hit->name, 63);
        std::vector<SceneExit> exits;
        std::string label = "out";
        if (host.RoomExits(exits))
            for (const SceneExit& x : exits)
                if (x.id == hoveredExitName) {
                    label = x.name;
                    break;
                }
        hoverLabel = FieldText(label, 63);
        TruncateGbk(hoverLabel, 14);
        hoverWidth = -1;
    }
    const EngineState& e = theEngine;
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
    noticeText = FieldText(text, 39);
    noticeExpiry = FrameClockNow() + ms;
}

// ---- input ----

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
