#pragma once
#include "kestrin/scene/BuildingPlacement.h"
#include "kestrin/scene/MapEntry.h"
#include "kestrin/view/SceneView.h"
#include "kestrin/scene/TileInfo.h"
#include "kestrin/scene/TitlePlate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {

class FrameKey;
class LocalAnimations;
class OverlayCanvas;
class XBitmap;
struct SceneExit;

// The scene of the current room: loads a map folder with its buildings,
// entries, grids and animations, draws it every frame, ties the room's exits
// to the map and turns clicks into walks and "go" commands.
class Map : public SceneView {
public:
    // Largest map side in tiles that a back.map may give.
    static constexpr int32_t kMaxTiles = 256;
    static constexpr int kF3 = 0x72, kF5 = 0x74, kF8 = 0x77;

    Map();
    ~Map() override;
    static Map* Current();

    // Loading.
    void LoadSharedAssets();
    bool EnterScene(const char* mapName, const char* roomName);
    bool LoadMap(const char* mapName);
    static std::string FallbackMapName(const char* mapName, const char* roomName);
    void StartBackgroundRender();
    bool RenderBackgroundSlice();
    void LoadBuilding();
    bool LoadBuildingTable();
    bool LoadMapTitles();
    const TileInfo* FindTileInfo(int32_t pictureId) const;
    const XBitmap* FindTilePicture(const std::string& name) const;
    void KeepStandardPointOnly();
    // The first "标准点" entry's arrival point; false (x, y untouched) when none.
    bool StandardPoint(int32_t& x, int32_t& y) const;

    // Drawing and input.
    // UpdateBeforeDraw, DrawOnly, UpdateAfterDraw; a busy map shows its picture only.
    void Draw(uint32_t* view, int pitch, OverlayCanvas* canvas) override;
    // The reached exit, the hovered actor and exit, the room's exits and the arrival.
    void UpdateBeforeDraw();
    // The scene as it stands; advances nothing.
    void DrawOnly(uint32_t* view, int pitch, OverlayCanvas* canvas);
    // Ground objects, local animations and actors step; the scanlines count down.
    void UpdateAfterDraw();
    bool PrepareFrame(FrameKey& key) override;
    void DrawPrepared(uint32_t* view, int pitch, OverlayCanvas* canvas) override { DrawOnly(view, pitch, canvas); }
    void FinishFrame() override { UpdateAfterDraw(); }
    void AfterFrame() override;
    void OnLButtonDown(int32_t x, int32_t y);
    void OnRButtonUp(int32_t x, int32_t y);
    void OnKeyDown(int key);
    void OnKeyUp(int key);
    void MatchExits();
    // New label fonts: the hovered exit's label is measured again.
    void ForgetLabelSizes() { hoverWidth = -1; }
    void SetArrivalHints(const char* hint0, const char* hint1, const char* hint2);
    bool ResolveArrivalPoint(int32_t& x, int32_t& y);
    bool FindEntryPoint(const char* name, int32_t& x, int32_t& y);
    void FollowAvatar();
    // The camera on a map point, held inside the map; a map smaller than the
    // view gets a negative camera.
    static void CentreCamera(int32_t x, int32_t y);
    void UpdateCaption();
    void SelectAt(int32_t x, int32_t y);
    const MapEntry* HitExit(int32_t x, int32_t y) const;
    bool ExitReached(std::string& name, int32_t& x, int32_t& y) const;
    void DrawExits(uint32_t* view, int32_t pitch, OverlayCanvas* canvas);
    void DrawOverlay(OverlayCanvas* canvas);
    void ShowNotice(const std::string& text, uint32_t ms);
    // The plate for an exit at map point (x, y) of a map width wide; 0-3.
    static int PickTitlePlate(int32_t x, int32_t y, int32_t width);
    static void BlendScaled(const XBitmap& picture, int32_t x, int32_t y, int32_t alpha, uint32_t* view,
                            int32_t pitch, int32_t percent);

    // The map, as loaded.
    std::vector<BuildingPlacement> buildings;
    std::vector<uint8_t> cells;
    std::vector<TileInfo> tileInfos;
    std::vector<std::pair<std::string, std::unique_ptr<XBitmap>>> tilePictures;
    std::vector<std::pair<std::string, std::unique_ptr<XBitmap>>> buildingPictures;
    std::string mapName;
    int32_t width = 0, height = 0;
    std::recursive_mutex mapLock;
    bool busy = false;
    std::vector<MapEntry> entries;
    std::array<TitlePlate, 4> titlePlates;
    bool sharedAssetsLoaded = false;
    bool moreToRender = false;
    int32_t nextColumn = 0;
    std::unique_ptr<LocalAnimations> localAnimations;
    std::string currentRoomId, currentRoomName;

    // The walk to an exit and what it sends.
    bool walkToExit = false;
    bool goPending = false;
    std::string goCommand;
    std::string targetExitName; // at most 127 bytes
    bool exitsUnmatched = true;
    bool arrivalPending = false;
    std::array<std::string, 3> arrivalHints;

    // Timed overlays and the hover label.
    uint32_t markerExpiry = 0;
    int32_t markerX = 0, markerY = 0;
    uint32_t bannerExpiry = 0;
    std::string bannerText;
    int32_t scanlineFrames = 0;
    uint32_t noticeExpiry = 0;
    std::string noticeText;
    std::string hoveredExitName, hoverLabel;
    int32_t hoverWidth = -1, hoverHeight = 0;

private:
    void InstallEmptyMap();
    bool ReadBackMap(const std::string& folder);
    void ReadBuildings(const std::string& path);
    void ReadEntries(const std::string& path);
    void RenderColumn(int32_t tx);
    void BuildTileLookup();
    void PlaceBuilding(const BuildingPlacement& b);
    void UpdateHoveredExit();
    void DrawHoverLabel(uint32_t* view, int32_t pitch, OverlayCanvas* canvas);
    void ResolvePendingArrival();
    void CopyBackground(uint32_t* view, int32_t pitch);
    XBitmap* FindBuildingPicture(const std::string& name) const;

    // Per picture id: the tile info and picture that cells of that id draw.
    std::array<std::pair<const TileInfo*, const XBitmap*>, 256> tileLookup_{};
    // The room's exits matched at least once since the arrival was asked for.
    bool arrivalSawExits_ = false;
    // The mouse in view pixels while it is over an exit.
    int32_t hoverX_ = 0, hoverY_ = 0;
};

}  // namespace kestrin
