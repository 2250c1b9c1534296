/*
 * Builds the map part of the game data from constant tables: tile sheets, building pieces, exit
 * plates, a torch animation and one folder of files per map. MapDataGenerator::Add first writes
 * the shared pictures and their text tables, then AddMap turns each MapSpec into back.map,
 * back.txt, entry.txt and config.txt. The files refer to each other by picture numbers and by
 * names, so the tables here have to agree with one another. Pictures are drawn by arithmetic on
 * pixel positions with no outside state, which keeps the output repeatable. The lookup functions
 * at the end read the same tables, so names and files cannot drift apart.
 */
#include "tools/MapDataGenerator.h"

#include <algorithm>

namespace {

using File = GameDataGenerator::File;
using Packing = PackWriter::Packing;
constexpr int kTile = MapDataGenerator::kTile;
constexpr uint32_t kPieceKey = 0xFF0000F8u; // the key building pieces and plates are drawn with
constexpr int kPlateWidth = 96;
constexpr int kPlateHeight = 24;

// One tile picture and its entry in system.txt. The name goes into the table, while file is the
// stem of the PNG and of the "_m" and "_r" values.
struct TileSheet {
    const char* name; // GBK; the picture is named by its pinyin
    const char* file;
    // Also sets the columns of the drawn sheet, through TilesPerRow.
    int brush;
    // Written as the second byte of a map cell, and used as the noise salt so that sheets get
    // different grain.
    int picture;
    // Upper limit of the tile numbers AddMap writes; a larger value than the sheet holds would
    // point cells past the picture.
    int tiles;
    uint32_t colour;
    int texture; // 0: numbered tiles, 1: grass, 2: paving, 3: water, 4: bricks
};

// Brush 0 holds 2 tiles a row, 1 and 2 hold 3, 3 and 5 hold 4; 2 and 3 block walking.
constexpr TileSheet kSheets[] = {
    {"grass", "grass", 0, 1, 4, 0xFF3C8C3Cu, 0},
    {"water", "water", 2, 2, 3, 0xFF2850B4u, 0},
    {"floor", "floor", 5, 3, 8, 0xFFA07850u, 0},
    {"wall", "wall", 3, 4, 4, 0xFF606060u, 0},
    {"草地", "caodi", 0, 5, 4, 0xFF4A8A3Au, 1},
    {"石板", "shiban", 1, 6, 6, 0xFF9A9486u, 2},
    {"河水", "heshui", 2, 7, 3, 0xFF2E5C9Au, 3},
    {"砖墙", "zhuanqiang", 3, 8, 4, 0xFF7A4A3Au, 4},
};
// The values must equal the picture column of kSheets, because SheetByPicture looks them up there.
enum Picture { kGrass = 1, kWater = 2, kFloor = 3, kWall = 4, kMeadow = 5, kPaving = 6, kRiver = 7, kBricks = 8 };

// A brush not named here gets 4 columns.
int TilesPerRow(int brush) { return brush == 0 || brush == 11 ? 2 : brush == 1 || brush == 2 ? 3 : 4; }

struct Piece {
    // Offsets are pixels from the building's origin and may be negative, as for the hut's flag at
    // y -16. Several pieces can share one picture: both outer wall cells of the hut use picture 2.
    int x, y, walk, picture; // picture: 1-based number of the building's pictures
};

// A building placed on maps by name. The pictures are numbered from 1 to pictures, and a piece
// must stay within that range to name an existing one.
struct Building {
    const char* name; // GBK, also the stem of its piece names
    const char* file; // the pinyin stem of its picture files
    int pictures;
    // Height in pixels of the rows that stand on the ground plan: 32 for the hut's two rows of 16,
    // 80 for the inn's five. AddMap derives the depth from it.
    int foot;         // foot line below the origin
    std::vector<Piece> pieces;
};

// A hut of three by two cells with a flag above: roof cells take the hut's
// depth, wall cells block, the flag is only drawn. An inn of six by five cells
// and a pavilion of four by three, under Chinese names.
const std::vector<Building>& Buildings()
{
    // Built on the first call and kept for the whole run, so references into the list stay valid.
    static const std::vector<Building> buildings = [] {
        std::vector<Building> list;
        list.push_back({"hut", "hut", 4, 32,
                        {{0, 0, 1, 1}, {16, 0, 1, 1}, {32, 0, 1, 1}, {0, 16, 0, 2}, {16, 16, 0, 3}, {32, 16, 0, 2},
                         {16, -16, 7, 4}}});
        Building inn{"客栈", "kezhan", 9, 80, {}};
        // Five pieces for each of the six columns make 30; the banner and the sign board bring the
        // inn to 32.
        for (int cx = 0; cx < 6; ++cx) {
            inn.pieces.push_back({cx * 16, 0, 1, cx == 0 ? 1 : cx == 5 ? 3 : 2}); // eaves
            inn.pieces.push_back({cx * 16, 16, 1, 4});                            // roof
            // The outer columns are plain plaster, the four between them have windows.
            inn.pieces.push_back({cx * 16, 32, 1, cx == 0 || cx == 5 ? 5 : 6});    // upper wall
            // Columns 2 and 3 carry the door in this row and the next, so it is two cells wide and
            // two high.
            inn.pieces.push_back({cx * 16, 48, 0, cx == 2 || cx == 3 ? 7 : 5});    // wall and door
            inn.pieces.push_back({cx * 16, 64, 0, cx == 2 || cx == 3 ? 7 : 5});
        }
        inn.pieces.push_back({80, -16, 7, 8}); // the inn's banner above the roof
        // Off the 16-pixel grid on purpose of centring: the door spans x 32 to 64, and a 16-pixel
        // board at 40 has its middle at 48.
        inn.pieces.push_back({40, 32, 8, 9});  // the sign board over the door
        list.push_back(std::move(inn));
        Building pavilion{"茶亭", "chating", 5, 48, {}};
        for (int cx = 0; cx < 4; ++cx) {
            pavilion.pieces.push_back({cx * 16, 0, 1, cx == 0 ? 1 : cx == 3 ? 3 : 2});
            pavilion.pieces.push_back({cx * 16, 16, 1, 4});
            // The two middle columns get no piece in the bottom row, which leaves the pavilion
            // open between its posts.
            if (cx == 0 || cx == 3)
                pavilion.pieces.push_back({cx * 16, 32, 0, 5}); // posts
        }
        list.push_back(std::move(pavilion));
        return list;
    }();
    return buildings;
}

// The position of a building's origin on the map, in pixels. The name must match a Building
// exactly, since AddMap uses the search result without checking for a miss.
struct Placement {
    const char* building;
    int x, y;
};

// An area on the map with a name and a point. The first entry of each map is 标准点 with position -1,
// -1 and no size, so just its initX and initY are a real place.
struct Entry {
    int x, y, w, h;
    const char* name; // GBK
    // For entries with an area this point lies outside the rectangle, 8 or 16 pixels away. The
    // first map's "north" ends at y 32 and has its point at y 40.
    int initX, initY;
};

struct Animation {
    int x, y, frameDelay;
};

struct MapSpec {
    const char* name; // GBK folder name
    int width, height;
    // Ignored when cellPicture is set.
    int borderPicture, fillPicture;
    std::vector<Placement> buildings;
    std::vector<Entry> entries;
    std::vector<Animation> animations;
    bool fightBackground; // also gets the fight view's pictures
    int (*cellPicture)(int tx, int ty, int width, int height); // null: border and fill
};

// The street: a wall around meadows, a paved cross of roads and a river with a
// ford; its tiles chosen by place.
int StreetCell(int tx, int ty, int width, int height)
{
    // The order of the tests decides where areas overlap: the outer wall wins over the roads, so
    // the roads stop at the bricks even where an exit lies in front of them.
    if (tx == 0 || ty == 0 || tx == width - 1 || ty == height - 1)
        return kBricks;
    // Tested before the river, so the road crosses it: cell (51, 19) is paving, not water.
    if ((ty >= 18 && ty <= 21) || (tx >= 30 && tx <= 33))
        return kPaving;
    // Rows 9 to 13 fall through to meadow and form the ford, so cell (51, 10) can be walked while
    // (51, 8) is river.
    if (tx >= 50 && tx <= 52 && (ty < 9 || ty > 13))
        return kRiver;
    return kMeadow;
}

const std::vector<MapSpec>& Maps()
{
    static const std::vector<MapSpec> maps = [] {
        std::vector<MapSpec> list = {
            {"无人岛", 24, 20, kWater, kGrass, {{"hut", 160, 112}},
             {{-1, -1, 0, 0, "标准点", 192, 200}, {176, 16, 32, 16, "north", 192, 40}, {176, 288, 32, 16, "south", 192, 280}},
             {{224, 96, 4}}, true, nullptr},
            // Wider than 34 tiles: finished in slices; two huts of equal depth
            // and one farther back.
            {"扬州客店", 40, 24, kWall, kFloor, {{"hut", 96, 160}, {"hut", 400, 160}, {"hut", 256, 64}},
             {{-1, -1, 0, 0, "标准点", 320, 300}, {16, 176, 16, 32, "out", 40, 192}},
             {{64, 64, 3}, {544, 64, 0}}, true, nullptr},
        };
        // A street of 64 by 40 tiles with twenty buildings under Chinese names,
        // exits on all four sides and the inn's door as an entry of its own.
        MapSpec street{"扬州大街", 64, 40, kBricks, kMeadow, {}, {}, {}, false, StreetCell};
        // Buildings in one row share a y and therefore a depth. The inn at x 152 matters beyond
        // that: the 客栈 entry below is placed by its door.
        for (int x : {48, 152, 256, 360, 560, 656, 864})
            street.buildings.push_back({"客栈", x, 160});
        for (int x : {48, 256, 864})
            street.buildings.push_back({"客栈", x, 32});
        for (int x : {64, 176, 288, 384, 576, 672, 880})
            street.buildings.push_back({"茶亭", x, 400});
        for (int x : {64, 288, 880})
            street.buildings.push_back({"茶亭", x, 528});
        // Exits line up with the roads. With 16-pixel tiles, "north" spans x 480 to 544, which is
        // columns 30 to 33, and "east" spans y 288 to 352, rows 18 to 21. The 客栈 entry starts at
        // 152 + 32 = 184 and 160 + 80 = 240, right under the door of the second inn. Moving a road
        // or that inn means moving these too.
        street.entries = {{-1, -1, 0, 0, "标准点", 512, 312},
                          {480, 16, 64, 24, "north", 512, 56},
                          {984, 288, 24, 64, "east", 968, 320},
                          {480, 600, 64, 24, "south", 512, 584},
                          {16, 288, 24, 64, "west", 56, 320},
                          {184, 240, 32, 16, "客栈", 200, 264}};
        street.animations = {{144, 240, 3}, {352, 240, 4}, {752, 240, 5}};
        list.push_back(std::move(street));
        // Smaller than the view both ways: the camera goes negative.
        list.push_back({"小屋", 16, 12, kBricks, kPaving, {},
                        {{-1, -1, 0, 0, "标准点", 128, 120}, {112, 160, 32, 16, "out", 128, 152}}, {{32, 32, 3}}, false,
                        nullptr});
        // The stand-by folders for rooms without a map of their own; each keeps
        // an exit that a stand-by load must drop.
        const struct {
            const char* name;
            int border, fill;
        } standBy[] = {{"泉州海港", kWater, kPaving}, {"佛山大海", kRiver, kWater},   {"黄河沙漠1", kBricks, kFloor},
                       {"华山山洞", kWall, kFloor},   {"华山村", kBricks, kMeadow},   {"杭州青石大道1", kBricks, kPaving},
                       {"扬州山路1", kWall, kGrass},  {"扬州草地1", kRiver, kMeadow}};
        // These maps share size, pavilion and entries; just the name and the two pictures differ.
        for (const auto& s : standBy) {
            list.push_back({s.name, 24, 20, s.border, s.fill, {{"茶亭", 64, 64}},
                            {{-1, -1, 0, 0, "标准点", 200, 160}, {176, 16, 32, 16, "door", 192, 40}}, {}, false,
                            nullptr});
        }
        return list;
    }();
    return maps;
}

// One table row: key, a single space, value, CR LF. Line("brush", 2) gives "brush 2\r\n".
std::string Line(const std::string& key, const std::string& value) { return key + " " + value + "\r\n"; }
std::string Line(const std::string& key, int value) { return Line(key, std::to_string(value)); }

// A fixed pseudo-random value 0-99 for a pixel, so textures are the same on every run.
int Noise(int x, int y, int salt)
{
    // Unsigned arithmetic lets the products wrap, where signed overflow would be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) % 100);
}

// Paints one tile of a textured sheet. Noise is taken at sheet coordinates, so tiles next to each
// other differ in grain; index shifts the pattern for paving and water.
void TextureTile(PixelImage& image, int left, int top, const TileSheet& sheet, int index)
{
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const int n = Noise(left + x, top + y, sheet.picture);
            uint32_t c = sheet.colour;
            switch (sheet.texture) {
            case 1: // grass: blades of lighter and darker green
                // Noise below 12 gives light blades and above 90 dark ones; the rest is darkened
                // slightly, by at most 90 / 8 = 11.
                c = n < 12 ? PixelImage::Mix(c, 0xFFB0E070u, 40) : n > 90 ? PixelImage::Mix(c, 0xFF103010u, 35)
                                                                            : PixelImage::Mix(c, 0xFF000000u, n / 8);
                break;
            case 2: // paving: slabs with dark joints, offset every other row
            {
                // Slabs are 16 wide and 8 high. For index 0 the upright joint is at x 0 in the
                // upper row and x 8 in the lower; index 1 moves them to 12 and 4.
                const bool joint = y == 0 || (x + (y < 8 ? 0 : 8) + index * 4) % 16 == 0 || y == 8;
                c = joint ? PixelImage::Mix(c, 0xFF302820u, 55) : PixelImage::Mix(c, 0xFFFFFFFFu, n / 7);
                break;
            }
            case 3: // water: ripples
                // Lines slant because each row down moves the match 3 pixels left: for index 0, x
                // 11 in row 0 and x 8 in row 1.
                c = (y * 3 + x + index * 5) % 11 == 0 ? PixelImage::Mix(c, 0xFFC0E0FFu, 45)
                                                       : PixelImage::Mix(c, 0xFF000020u, n / 6);
                break;
            case 4: // bricks
            {
                // The index plays no part here, so the joints sit at the same place in each tile:
                // x 0 in the first course, x 8 in the second.
                const bool joint = y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0;
                c = joint ? 0xFFB8B0A0u : PixelImage::Mix(c, 0xFF000000u, n / 5);
                break;
            }
            default: break;
            }
            image.Set(left + x, top + y, c);
        }
    }
}

PixelImage TileSheetPicture(const TileSheet& sheet)
{
    const int perRow = TilesPerRow(sheet.brush);
    // Rounds up so that a partly filled last row still gets space; five tiles at four a row would
    // need (5 + 3) / 4 = 2 rows.
    const int rows = (sheet.tiles + perRow - 1) / perRow;
    PixelImage image(perRow * kTile, rows * kTile, 0xFF000000u);
    for (int i = 0; i < sheet.tiles; ++i) {
        const int x = (i % perRow) * kTile;
        const int y = (i / perRow) * kTile;
        if (sheet.texture != 0) {
            TextureTile(image, x, y, sheet, i);
            continue;
        }
        // Each tile is lighter than the one before, so plain tiles can be told apart even without
        // the label. Labels count from 0, while the cells in back.map count tiles from 1.
        image.FillRect(x, y, kTile, kTile, PixelImage::Mix(sheet.colour, 0xFFFFFFFFu, i * 8));
        image.FrameRect(x, y, kTile, kTile, PixelImage::Mix(sheet.colour, 0xFF000000u, 40));
        image.DrawText(x + 2, y + 2, std::to_string(i), 1, 0xFFFFFFFFu);
    }
    return image;
}

// Draws one hut piece: 1 roof, 2 wall, 3 wall with a door, any other number the flag.
PixelImage HutPicture(int number)
{
    PixelImage image(kTile, kTile, kPieceKey);
    switch (number) {
    case 1: // roof: a slope, the rest left out through the key
        for (int y = 0; y < kTile; ++y) {
            // The top four rows stay in the key colour; below them the red darkens row by row,
            // from a mix of 12 at y 4 to 45 at y 15.
            image.FillRect(0, y, kTile, 1, y < 4 ? kPieceKey : PixelImage::Mix(0xFFB43228u, 0xFF000000u, y * 3));
        }
        break;
    case 2: image.FillRect(0, 0, kTile, kTile, 0xFF8C6440u); image.FrameRect(0, 0, kTile, kTile, 0xFF503820u); break;
    case 3: image.FillRect(0, 0, kTile, kTile, 0xFF8C6440u); image.FillRect(4, 3, 8, 13, 0xFF3C2814u); break;
    default: image.FillRect(7, 2, 2, 14, 0xFF202020u); image.FillRect(9, 2, 6, 5, 0xFFE8D020u); break;
    }
    return image;
}

// Pieces of the inn (1-9) and the pavilion (1-4): tiled roofs, plastered walls
// with timber, a door, a banner and a sign board.
PixelImage BuildingPicture(const Building& building, int number)
{
    // Compares the ASCII file stem rather than the GBK name, so the test does not depend on the
    // encoding.
    if (std::string(building.file) == "hut")
        return HutPicture(number);
    PixelImage image(kTile, kTile, kPieceKey);
    const uint32_t roof = std::string(building.file) == "kezhan" ? 0xFF3A4656u : 0xFF2E6A4Au;
    // Fills from row fromY down with roof tiles four pixels wide and high. Each course is shifted
    // by 2 pixels from the one above, and gets lighter downwards in steps of 6.
    auto tiles = [&](int fromY) {
        for (int y = fromY; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x)
                image.Set(x, y, (x + (y / 4) * 2) % 4 == 0 ? PixelImage::Mix(roof, 0xFF000000u, 45)
                                                          : PixelImage::Mix(roof, 0xFFFFFFFFu, (y % 4) * 6));
    };
    switch (number) {
    case 1: // left eave: sloped up to the left
        tiles(0);
        // Cuts the corner after tiling: row 0 loses 8 pixels, row 7 loses 1, and rows from 8 on
        // stay whole.
        for (int y = 0; y < 8; ++y)
            image.FillRect(0, y, 8 - y, 1, kPieceKey);
        break;
    // Rows 0 to 3 keep the key colour, and rows 4 and 5 become a dark edge along the top.
    case 2: tiles(4); image.FillRect(0, 4, kTile, 2, PixelImage::Mix(roof, 0xFF000000u, 60)); break;
    case 3:
        tiles(0);
        // Mirror image of the left eave: the cut starts at 8 + y and always ends at the right edge
        // of 16 pixels.
        for (int y = 0; y < 8; ++y)
            image.FillRect(8 + y, y, 8 - y, 1, kPieceKey);
        break;
    case 4:
        tiles(0);
        image.FillRect(0, 14, kTile, 2, 0xFF1E1A18u);
        break;
    case 5:
        // Number 5 has two meanings: a post for the pavilion, a wall for the inn.
        if (std::string(building.file) == "chating") { // a red post on a stone base
            image.FillRect(5, 0, 6, 13, 0xFF9A2A20u);
            image.FillRect(6, 0, 2, 13, 0xFFC04A36u);
            image.FillRect(3, 13, 10, 3, 0xFF8A8478u);
            break;
        }
        // plaster between timber posts
        image.FillRect(0, 0, kTile, kTile, 0xFFE4DCC8u);
        image.FillRect(0, 0, 3, kTile, 0xFF6A3C22u);
        image.FillRect(0, 0, kTile, 2, 0xFF6A3C22u);
        break;
    case 6: // window lattice
        image.FillRect(0, 0, kTile, kTile, 0xFFE4DCC8u);
        image.FillRect(3, 3, 10, 10, 0xFF8A5A30u);
        // Bars at 4, 7 and 10, in both directions.
        for (int k = 4; k < 13; k += 3) {
            image.FillRect(k, 3, 1, 10, 0xFF4A2A14u);
            image.FillRect(3, k, 10, 1, 0xFF4A2A14u);
        }
        break;
    case 7: // door
        image.FillRect(0, 0, kTile, kTile, 0xFF7A2A1Eu);
        image.FillRect(7, 0, 2, kTile, 0xFF3A140Eu);
        image.FillRect(4, 8, 2, 2, 0xFFE8C040u);
        image.FillRect(10, 8, 2, 2, 0xFFE8C040u);
        break;
    case 8: // banner on a pole
        image.FillRect(2, 0, 2, kTile, 0xFF3A2A1Au);
        image.FillRect(4, 1, 10, 12, 0xFFD8342Au);
        image.FrameRect(4, 1, 10, 12, 0xFFF0D060u);
        break;
    default: // sign board, drawn over the wall
        image.FillRect(0, 3, kTile, 10, 0xFF1E1A18u);
        image.FrameRect(0, 3, kTile, 10, 0xFFE0B040u);
        image.FillRect(4, 6, 8, 4, 0xFFE0B040u);
        break;
    }
    return image;
}

// Text tables use this ".tga" name, while the stored picture has the name from PictureFile:
// "客栈---7.tga" stands for kezhan7.png. PieceFile converts the first into the second.
std::string PieceName(const Building& b, int number) { return std::string(b.name) + "---" + std::to_string(number) + ".tga"; }
std::string PictureFile(const Building& b, int number) { return std::string(b.file) + std::to_string(number) + ".png"; }

PixelImage PlatePicture(uint32_t colour, int index)
{
    PixelImage plate(kPlateWidth, kPlateHeight, kPieceKey);
    plate.FillRect(4, 2, kPlateWidth - 8, kPlateHeight - 4, colour);
    plate.FrameRect(4, 2, kPlateWidth - 8, kPlateHeight - 4, 0xFF8A6A3Au);
    plate.FrameRect(6, 4, kPlateWidth - 12, kPlateHeight - 8, PixelImage::Mix(colour, 0xFF8A6A3Au, 40));
    // Scroll ends on both sides.
    plate.FillRect(0, 0, 4, kPlateHeight, 0xFF5A3A1Eu);
    plate.FillRect(kPlateWidth - 4, 0, 4, kPlateHeight, 0xFF5A3A1Eu);
    plate.FillRect(1, 0, 2, kPlateHeight, 0xFF8A5A2Eu);
    plate.FillRect(kPlateWidth - 3, 0, 2, kPlateHeight, 0xFF8A5A2Eu);
    // A single dot at x 8, 11, 14 or 17, so plates differ by more than their colour.
    plate.Set(8 + index * 3, kPlateHeight - 5, 0xFF8A6A3Au);
    return plate;
}

// Appends the files that maps have in common. On a failed PNG it returns false at once, and what
// was appended before stays in files.
bool AddSharedAssets(std::vector<File>& files, std::string* error)
{
    std::string system = Line("Number", static_cast<int>(std::size(kSheets)));
    for (const TileSheet& sheet : kSheets) {
        system += Line("Name", sheet.name) + Line("middle", std::string(sheet.file) + "_m") +
                  Line("reverse", std::string(sheet.file) + "_r") + Line("brush", sheet.brush) +
                  Line("picture", sheet.picture);
        if (!GameDataGenerator::AddPng(files, std::string("GameData\\TgaPixel\\") + sheet.file + ".png",
                                       TileSheetPicture(sheet), PngWriter::Format::Rgb, Packing::Auto, error)) {
            return false;
        }
    }
    files.push_back({"GameData\\TgaPixel\\system.txt", GameDataGenerator::Bytes(system), Packing::Auto});

    int pictureCount = 0;
    std::string pictures;
    for (const Building& building : Buildings()) {
        std::string pieces = Line("Number", static_cast<int>(building.pieces.size()));
        for (int n = 1; n <= building.pictures; ++n) {
            // The id runs on across buildings: hut 1 to 4, inn 5 to 13, pavilion 14 to 18. The
            // names restart at 1 for each building.
            pictures += Line("Name", PieceName(building, n)) + Line("id", ++pictureCount);
            if (!GameDataGenerator::AddPng(files, "GameData\\Building\\Data\\" + PictureFile(building, n),
                                           BuildingPicture(building, n), PngWriter::Format::Rgb, Packing::Auto, error)) {
                return false;
            }
        }
        // The number of rows written here has to match the "Number" line above, as both come from
        // building.pieces.
        for (const Piece& piece : building.pieces) {
            pieces += Line("Name", PieceName(building, piece.picture)) + Line("nPointX", piece.x) +
                      Line("nPointY", piece.y) + Line("nMaxHeight", kTile) + Line("nWalk", piece.walk);
        }
        files.push_back({std::string("GameData\\Building\\") + building.name + ".txt", GameDataGenerator::Bytes(pieces),
                         Packing::Auto});
    }
    // The count line is put in front now because the total is known only after the loop.
    files.push_back({"GameData\\Building\\Data\\System.txt",
                     GameDataGenerator::Bytes(Line("nNum", pictureCount) + pictures), Packing::Auto});

    // Plates for exits at the top, right, bottom and left: parchment scrolls whose
    // offsets centre both the plate and its label on the exit.
    const uint32_t plateColours[] = {0xFFE8D6A8u, 0xFFDCD8B0u, 0xFFE8CCA0u, 0xFFE0D0B8u};
    std::string titles = Line("nNum", 4);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "title" + std::to_string(i) + ".png";
        // Half the plate's size, 48 and 12, is its centre.
        titles += Line("name", name) + Line("initx", kPlateWidth / 2) + Line("inity", kPlateHeight / 2) +
                  Line("nPointX", 0) + Line("nPointY", 0);
        if (!GameDataGenerator::AddPng(files, "GameData\\MapTitle\\" + name, PlatePicture(plateColours[i], i),
                                       PngWriter::Format::Rgb, Packing::Auto, error)) {
            return false;
        }
    }
    files.push_back({"GameData\\MapTitle\\Title.txt", GameDataGenerator::Bytes(titles), Packing::Auto});

    // The local animation: a torch of four frames, its foot cell blocked and
    // the cell above it in front of actors.
    const int frames = 4;
    PixelImage torch(frames * kTile, 2 * kTile, GameDataGenerator::kSheetKey);
    for (int f = 0; f < frames; ++f) {
        torch.FillRect(f * kTile + 6, 14, 4, 18, 0xFF5A3C1Eu);
        // The flame changes height and colour with the frame, yet its lower end stays at y 14 or
        // 16, so it never comes away from the stick that begins at 14.
        torch.FillRect(f * kTile + 4, 4 - f % 2, 8, 10 + f, PixelImage::Mix(0xFFFF8C00u, 0xFFFFF000u, f * 30));
        torch.DrawText(f * kTile + 1, 26, std::to_string(f), 1, 0xFFFFFFFFu);
    }
    // Frame size and count must describe the sheet drawn above: four frames side by side, each one
    // tile wide and two high.
    GameDataGenerator::AddSheetHeader(files, "GameData\\Animate\\torch.ini", frames, kTile, 2 * kTile);
    if (!GameDataGenerator::AddPng(files, "GameData\\Animate\\torch.png", torch, PngWriter::Format::Rgb,
                                   Packing::Auto, error)) {
        return false;
    }
    // Two points for the two cells of the torch: the lower at y kTile with walk 0, the upper at y
    // 0 with walk 1.
    const std::string points = Line("Number", 2) + Line("Height", 2 * kTile) + Line("nPointX", 0) +
                               Line("nPointY", kTile) + Line("nWalk", 0) + Line("nPointX", 0) + Line("nPointY", 0) +
                               Line("nWalk", 1);
    files.push_back({"GameData\\Animate\\torch.txt", GameDataGenerator::Bytes(points), Packing::Auto});
    return true;
}

// The picture must be listed in kSheets, since the result of the search is dereferenced directly.
const TileSheet& SheetByPicture(int picture)
{
    return *std::find_if(std::begin(kSheets), std::end(kSheets),
                         [&](const TileSheet& sheet) { return sheet.picture == picture; });
}

// Writes the four files of one map folder. It has no way to report failure, so the names and
// picture numbers in the MapSpec have to be valid beforehand.
void AddMap(std::vector<File>& files, const MapSpec& map)
{
    const std::string folder = std::string("GameData\\map\\") + map.name + "\\";
    // 36 zero bytes, then width and height in four bytes each, so the cells begin at offset 44.
    std::vector<uint8_t> cells(36, 0);
    GameDataGenerator::PutLe(cells, static_cast<uint32_t>(map.width), 4);
    GameDataGenerator::PutLe(cells, static_cast<uint32_t>(map.height), 4);
    // Cells are stored column by column, two bytes each: cell (tx, ty) is at 44 + 2 * (tx * height
    // + ty). On a map 20 tiles high, cell (1, 0) is at 84. Swapping the loops would transpose the
    // map.
    for (int tx = 0; tx < map.width; ++tx) {
        for (int ty = 0; ty < map.height; ++ty) {
            const bool border = tx == 0 || ty == 0 || tx == map.width - 1 || ty == map.height - 1;
            const int picture = map.cellPicture ? map.cellPicture(tx, ty, map.width, map.height)
                                                : border ? map.borderPicture : map.fillPicture;
            const TileSheet& sheet = SheetByPicture(picture);
            // Spreads the sheet's tiles over the map; the result runs from 1 to sheet.tiles. Cell
            // (3, 2) on a sheet of 4 gives 27 % 4 + 1 = 4.
            cells.push_back(static_cast<uint8_t>((tx * 7 + ty * 3) % sheet.tiles + 1));
            cells.push_back(static_cast<uint8_t>(sheet.picture));
        }
    }
    files.push_back({folder + "back.map", cells, Packing::Auto});

    const int pixelHeight = map.height * kTile;
    std::string back = Line("Number", static_cast<int>(map.buildings.size()));
    for (const Placement& placement : map.buildings) {
        const Building& building = *std::find_if(Buildings().begin(), Buildings().end(), [&](const Building& b) {
            return std::string(b.name) == placement.building;
        });
        // Depth is the distance from the foot line to the bottom of the map, so buildings farther
        // back get larger values. With 16-pixel tiles 扬州客店 is 384 high: the huts at y 160 get 384
        // - 192 = 192, the one at y 64 gets 288.
        back += Line("Name", building.name) + Line("nPointX", placement.x) + Line("nPointY", placement.y) +
                Line("nDepth", pixelHeight - (placement.y + building.foot));
    }
    files.push_back({folder + "back.txt", GameDataGenerator::Bytes(back), Packing::Auto});

    std::string entries = Line("nums", static_cast<int>(map.entries.size()));
    for (const Entry& entry : map.entries) {
        entries += Line("x", entry.x) + Line("y", entry.y) + Line("w", entry.w) + Line("h", entry.h) +
                   Line("EntryName", entry.name) + Line("initX", entry.initX) + Line("initY", entry.initY);
    }
    files.push_back({folder + "entry.txt", GameDataGenerator::Bytes(entries), Packing::Auto});

    std::string config = Line("nums", static_cast<int>(map.animations.size()));
    for (const Animation& animation : map.animations) {
        // Refers to the shared torch under a ".spr" name, although AddSharedAssets stores it as
        // torch.ini, torch.png and torch.txt.
        config += Line("x", animation.x) + Line("y", animation.y) + Line("file", "torch.spr") +
                  Line("FrameDelay", animation.frameDelay);
    }
    files.push_back({folder + "config.txt", GameDataGenerator::Bytes(config), Packing::Auto});
}

} // namespace

// Appends to files in the order of creation, not sorted by name. If it returns false, files may
// already hold part of the shared assets.
bool MapDataGenerator::Add(std::vector<File>& files, std::string* error)
{
    if (!AddSharedAssets(files, error)) {
        return false;
    }
    for (const MapSpec& map : Maps()) {
        AddMap(files, map);
    }
    return true;
}

// Names of just the maps marked fightBackground, in table order: 无人岛 and 扬州客店.
std::vector<std::string> MapDataGenerator::MapNames()
{
    std::vector<std::string> names;
    for (const MapSpec& map : Maps()) {
        if (map.fightBackground) {
            names.push_back(map.name);
        }
    }
    return names;
}

std::vector<std::string> MapDataGenerator::AllMapNames()
{
    std::vector<std::string> names;
    for (const MapSpec& map : Maps()) {
        names.push_back(map.name);
    }
    return names;
}

// Finds the PNG for a sheet name as written in system.txt. The bytes must match exactly, so the
// name has to be in the tables' encoding; an unknown one gives an empty string.
std::string MapDataGenerator::SheetFile(const std::string& sheetName)
{
    for (const TileSheet& sheet : kSheets) {
        if (sheet.name == sheetName) {
            return std::string(sheet.file) + ".png";
        }
    }
    return {};
}

// Rebuilds each piece name and compares it, which avoids parsing the number out of pieceName. An
// unknown name gives an empty string.
std::string MapDataGenerator::PieceFile(const std::string& pieceName)
{
    for (const Building& building : Buildings()) {
        for (int n = 1; n <= building.pictures; ++n) {
            if (PieceName(building, n) == pieceName) {
                return PictureFile(building, n);
            }
        }
    }
    return {};
}
