// Loading: the shared tile and building tables, one map folder, the background picture.
#include "kestrin/scene/Map.h"

#include "kestrin/state/ProgramFlags.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/DebugTrace.h"
#include "kestrin/scene/DepthGrid.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/GbkToPinyin.h"
#include "kestrin/scene/LocalAnimations.h"
#include "kestrin/scene/ModelSet.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/scene/PaintPump.h"
#include "kestrin/view/ResourceFile.h"
#include "kestrin/scene/SceneHost.h"
#include "kestrin/scene/SceneSound.h"
#include "kestrin/scene/SceneText.h"
#include "kestrin/view/XBitmap.h"
#include "platform/fs/PathResolver.h"

#include <algorithm>

namespace kestrin {
using namespace ::platform;

namespace {

constexpr uint32_t kPictureKey = 0xFF0000F8;

// Joins the bytes one by one, lowest first, so neither the alignment of p nor the byte order of
// the machine matters: 10 02 00 00 gives 0x210, which is 528.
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

// The buffer starts as zeros and is one byte longer than the field, so a key for which nothing is
// written gives an empty string. The table loaders test for that to skip a record.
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

// The engine's slots own their objects through raw pointers; the old one is deleted before the new
// one is stored. The delete runs through the slot's declared type, so a slot of a base type, such
// as depthGrid, needs a virtual destructor in that base.
template <typename T>
void Replace(T*& slot, T* fresh)
{
    delete slot;
    slot = fresh;
}

} // namespace

// Runs its body once: the flag is set at the very end, so a failure to open system.txt leaves it
// clear and the next EnterScene tries again. The tables must be filled before LoadMap, which needs
// tileInfos for the obstacle grid and the pictures for drawing.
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
        // The converted name is the stem of the PNG file loaded below and also the key in
        // tilePictures, so BuildTileLookup can go from a tile record to its picture by name.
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

// Names are gathered first and the pictures loaded in a second pass. Each picture is filed under
// its converted name, and PlaceBuilding converts the names of its pieces the same way before it
// looks them up.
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

// Puts a valid zero-sized object into each map slot, so that nothing of the previous map remains
// after a failed load. LoadMap calls it from several stages, so it must cope with a map that is
// only partly built.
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

// Makes all its checks before it writes to the map, so a refused file leaves the size and cells as
// they were. Width and height sit at bytes 36 and 40 of a 44-byte header, followed by two bytes
// per cell: 40 by 30 tiles need 2400 bytes and make a map of 640 by 480 pixels.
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
        // Keeps the list sorted by falling depth, with equal depths in file order. Depths 3, 5, 3
        // become 5, 3, 3, the later 3 staying last. LoadBuilding draws in this order, so buildings
        // of smaller depth are painted over those of greater depth.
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
        // Integer division and multiplication round the arrival point to an even number towards
        // zero: 37 becomes 36 and -3 becomes -2.
        m.arrivalX = file.GetInt("initX") / 2 * 2;
        m.arrivalY = file.GetInt("initY") / 2 * 2;
        entries.push_back(std::move(m));
    }
}

// On false the empty map is already installed, so the caller may simply try another name. The
// folder string is built early but is not opened until the name check has passed, because || stops
// before ReadBackMap.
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
            // InstallEmptyMap locks mapLock again while this scope still holds it, which works
            // only because the mutex is recursive.
            InstallEmptyMap();
            return false;
        }
        e.mapPicture->SetColorKey(kPictureKey);
    }
    ReadBuildings(folder + "back.txt");
    // The grid is put in its slot before it is built, so when Build fails the slot owns it and
    // InstallEmptyMap frees it. The obstacle grid below follows the same order.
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
    // Must come after the buildings and both grids are in place: it ends its first pass with
    // LoadBuilding, which walks the list and marks cells in the two grids.
    StartBackgroundRender();
    PumpPaintMessages();
    localAnimations = std::make_unique<LocalAnimations>();
    localAnimations->Load((folder + "config.txt").c_str());
    ReadEntries(folder + "entry.txt");
    // This raw pointer may refer to an actor of the old manager, so it is cleared before that
    // manager is deleted.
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

// Tries the named map, then the keyword fallback, then "无人岛", and returns true even if the last
// one fails, since an empty map is then in place. False means only that another load was under
// way; busy covers the loading, during which paint messages are pumped.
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

// A cell names its tile set with one byte, so 256 entries cover each possible value and
// RenderColumn needs no name search per cell. The entries point into tileInfos and tilePictures,
// so they become stale if either table is changed.
void Map::BuildTileLookup()
{
    tileLookup_.fill({nullptr, nullptr});
    for (int32_t id = 0; id < 256; ++id) {
        const TileInfo* t = FindTileInfo(id);
        tileLookup_[static_cast<std::size_t>(id)] = {t, t ? FindTilePicture(t->name) : nullptr};
    }
}

// Draws one column of tiles into the map picture. The callers hold mapLock around it, as it takes
// no lock itself.
void Map::RenderColumn(int32_t tx)
{
    XBitmap* background = theEngine.mapPicture;
    if (!background || tx < 0 || tx >= width)
        return;
    const int32_t pixelWidth = width * 16, pixelHeight = height * 16;
    for (int32_t ty = 0; ty < height; ++ty) {
        // Cells are stored column by column, two bytes each: with height 30, tile (2, 5) starts at
        // 2 * (2 * 30 + 5) = 130.
        const std::size_t at = 2 * (static_cast<std::size_t>(tx) * height + ty);
        const uint8_t c0 = cells[at], c1 = cells[at + 1];
        if (c0 == 0)
            continue;
        const auto [info, picture] = tileLookup_[c1];
        if (!info || !picture)
            continue;
        // The first byte counts blocks from 1, as 0 means an empty cell. With 8 tiles per row, c0
        // = 11 gives i = 10, so the block starts at sx 32, sy 16 in the sheet.
        const int32_t i = c0 - 1, k = info->TilesPerRow();
        const int32_t sx = (i % k) * 16, sy = (i / k) * 16;
        // Only whole blocks of the sheet are copied.
        if (sx < 0 || sy < 0 || sx >= pixelWidth || sy >= pixelHeight || sx + 16 > picture->Width() ||
            sy + 16 > picture->Height())
            continue;
        background->CopyRect(*picture, tx * 16, ty * 16, sx, sy, 16, 16);
    }
}

// Draws up to 34 columns at once and leaves the rest to RenderBackgroundSlice, four columns per
// call. A map 100 tiles wide leaves 66 columns, which take 17 slices. The lock is held for one
// column at a time and released before messages are pumped.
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
    // Shows the buildings with the first columns. Pieces that reach past those columns are later
    // overwritten by tiles, which is why the last slice places the buildings again.
    LoadBuilding();
    if (SceneEntered == 0)
        SceneEntered = 1;
    if (n < width) {
        nextColumn = n;
        moreToRender = true;
        TheSceneHost().ArmBackgroundTimer();
    }
}

// Returns true while columns remain, so the caller knows to call again; false means finished or
// nothing to do.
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
    // Cleared before LoadBuilding, which pumps messages, so a call that arrives in the meantime
    // returns at once.
    moreToRender = false;
    LoadBuilding();
    return false;
}

// Each piece is placed relative to the building. An nWalk of 0 blocks the cell under the piece's
// point, 1 gives that cell the building's depth, and both skip the whole piece if the cell is off
// the map. Other values only draw. A piece without a picture still leaves its mark in the grid.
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

// Runs twice for a map wider than 34 tiles, so whatever PlaceBuilding does must bear being
// repeated.
void Map::LoadBuilding()
{
    for (const BuildingPlacement& b : buildings) {
        PlaceBuilding(b);
        PumpPaintMessages();
    }
}

}  // namespace kestrin
