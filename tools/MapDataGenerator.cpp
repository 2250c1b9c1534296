#include "tools/MapDataGenerator.h"

#include <algorithm>

namespace {

using File = GameDataGenerator::File;
using Packing = PackWriter::Packing;
constexpr int kTile = MapDataGenerator::kTile;
constexpr uint32_t kPieceKey = 0xFF0000F8u; // the key building pieces and plates are drawn with

struct TileSheet {
    const char* name;
    int brush;
    int picture;
    int tiles;
    uint32_t colour;
};

// Brush 0 holds 2 tiles a row, 2 holds 3, 3 and 5 hold 4; 2 and 3 block walking.
constexpr TileSheet kSheets[] = {
    {"grass", 0, 1, 4, 0xFF3C8C3Cu},
    {"water", 2, 2, 3, 0xFF2850B4u},
    {"floor", 5, 3, 8, 0xFFA07850u},
    {"wall", 3, 4, 4, 0xFF606060u},
};

int TilesPerRow(int brush) { return brush == 0 || brush == 11 ? 2 : brush == 1 || brush == 2 ? 3 : 4; }

struct Piece {
    int x, y, walk, picture; // picture: 1-based number of the hut picture
};

// A hut of three by two cells with a flag above: roof cells take the hut's
// depth, wall cells block, the flag is only drawn.
constexpr Piece kHutPieces[] = {
    {0, 0, 1, 1}, {16, 0, 1, 1}, {32, 0, 1, 1}, {0, 16, 0, 2}, {16, 16, 0, 3}, {32, 16, 0, 2}, {16, -16, 7, 4},
};
constexpr int kHutPictures = 4;
constexpr int kHutFoot = 32; // foot line below the origin

struct Placement {
    int x, y;
};

struct Entry {
    int x, y, w, h;
    const char* name; // GBK
    int initX, initY;
};

struct Animation {
    int x, y, frameDelay;
};

struct MapSpec {
    const char* name; // GBK folder name
    int width, height;
    int borderPicture, fillPicture;
    std::vector<Placement> huts;
    std::vector<Entry> entries;
    std::vector<Animation> animations;
};

const std::vector<MapSpec>& Maps()
{
    static const std::vector<MapSpec> maps = {
        {"无人岛", 24, 20, 2, 1, {{160, 112}},
         {{-1, -1, 0, 0, "标准点", 192, 200}, {176, 16, 32, 16, "north", 192, 40}, {176, 288, 32, 16, "south", 192, 280}},
         {{224, 96, 4}}},
        // Wider than 34 tiles: finished in slices; two huts of equal depth
        // and one farther back.
        {"扬州客店", 40, 24, 4, 3, {{96, 160}, {400, 160}, {256, 64}},
         {{-1, -1, 0, 0, "标准点", 320, 300}, {16, 176, 16, 32, "out", 40, 192}},
         {{64, 64, 3}, {544, 64, 0}}},
    };
    return maps;
}

std::string Line(const std::string& key, const std::string& value) { return key + " " + value + "\r\n"; }
std::string Line(const std::string& key, int value) { return Line(key, std::to_string(value)); }

PixelImage TileSheetPicture(const TileSheet& sheet)
{
    const int perRow = TilesPerRow(sheet.brush);
    const int rows = (sheet.tiles + perRow - 1) / perRow;
    PixelImage image(perRow * kTile, rows * kTile, 0xFF000000u);
    for (int i = 0; i < sheet.tiles; ++i) {
        const int x = (i % perRow) * kTile;
        const int y = (i / perRow) * kTile;
        image.FillRect(x, y, kTile, kTile, PixelImage::Mix(sheet.colour, 0xFFFFFFFFu, i * 8));
        image.FrameRect(x, y, kTile, kTile, PixelImage::Mix(sheet.colour, 0xFF000000u, 40));
        image.DrawText(x + 2, y + 2, std::to_string(i), 1, 0xFFFFFFFFu);
    }
    return image;
}

PixelImage HutPicture(int number)
{
    PixelImage image(kTile, kTile, kPieceKey);
    switch (number) {
    case 1: // roof: a slope, the rest left out through the key
        for (int y = 0; y < kTile; ++y) {
            image.FillRect(0, y, kTile, 1, y < 4 ? kPieceKey : PixelImage::Mix(0xFFB43228u, 0xFF000000u, y * 3));
        }
        break;
    case 2: image.FillRect(0, 0, kTile, kTile, 0xFF8C6440u); image.FrameRect(0, 0, kTile, kTile, 0xFF503820u); break;
    case 3: image.FillRect(0, 0, kTile, kTile, 0xFF8C6440u); image.FillRect(4, 3, 8, 13, 0xFF3C2814u); break;
    default: image.FillRect(7, 2, 2, 14, 0xFF202020u); image.FillRect(9, 2, 6, 5, 0xFFE8D020u); break;
    }
    return image;
}

std::string HutPieceName(int number) { return "hut---" + std::to_string(number) + ".tga"; }
std::string HutPictureFile(int number) { return "hut" + std::to_string(number) + ".png"; }

bool AddSharedAssets(std::vector<File>& files, std::string* error)
{
    std::string system = Line("Number", static_cast<int>(std::size(kSheets)));
    for (const TileSheet& sheet : kSheets) {
        system += Line("Name", sheet.name) + Line("middle", std::string(sheet.name) + "_m") +
                  Line("reverse", std::string(sheet.name) + "_r") + Line("brush", sheet.brush) +
                  Line("picture", sheet.picture);
        if (!GameDataGenerator::AddPng(files, std::string("GameData\\TgaPixel\\") + sheet.name + ".png",
                                       TileSheetPicture(sheet), PngWriter::Format::Rgb, Packing::Auto, error)) {
            return false;
        }
    }
    files.push_back({"GameData\\TgaPixel\\system.txt", GameDataGenerator::Bytes(system), Packing::Auto});

    std::string pictures = Line("nNum", kHutPictures);
    std::string hut = Line("Number", static_cast<int>(std::size(kHutPieces)));
    for (int n = 1; n <= kHutPictures; ++n) {
        pictures += Line("Name", HutPieceName(n)) + Line("id", n);
        if (!GameDataGenerator::AddPng(files, "GameData\\Building\\Data\\" + HutPictureFile(n), HutPicture(n),
                                       PngWriter::Format::Rgb, Packing::Auto, error)) {
            return false;
        }
    }
    for (const Piece& piece : kHutPieces) {
        hut += Line("Name", HutPieceName(piece.picture)) + Line("nPointX", piece.x) + Line("nPointY", piece.y) +
               Line("nMaxHeight", kTile) + Line("nWalk", piece.walk);
    }
    files.push_back({"GameData\\Building\\Data\\System.txt", GameDataGenerator::Bytes(pictures), Packing::Auto});
    files.push_back({"GameData\\Building\\hut.txt", GameDataGenerator::Bytes(hut), Packing::Auto});

    // Plates for exits at the top, right, bottom and left.
    const uint32_t plateColours[] = {0xFF6E4628u, 0xFF28466Eu, 0xFF466E28u, 0xFF6E2846u};
    std::string titles = Line("nNum", 4);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "title" + std::to_string(i) + ".png";
        titles += Line("name", name) + Line("initx", -8) + Line("inity", -3) + Line("nPointX", 8) +
                  Line("nPointY", 3);
        PixelImage plate(80, 20, plateColours[i]);
        plate.FrameRect(1, 1, 78, 18, 0xFFE0C080u);
        for (int corner = 0; corner < 4; ++corner) {
            plate.Set(corner % 2 ? 79 : 0, corner / 2 ? 19 : 0, kPieceKey);
        }
        plate.DrawText(70, 7, std::to_string(i), 1, 0xFFE0C080u);
        if (!GameDataGenerator::AddPng(files, "GameData\\MapTitle\\" + name, plate, PngWriter::Format::Rgb,
                                       Packing::Auto, error)) {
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
        torch.FillRect(f * kTile + 4, 4 - f % 2, 8, 10 + f, PixelImage::Mix(0xFFFF8C00u, 0xFFFFF000u, f * 30));
        torch.DrawText(f * kTile + 1, 26, std::to_string(f), 1, 0xFFFFFFFFu);
    }
    GameDataGenerator::AddSheetHeader(files, "GameData\\Animate\\torch.ini", frames, kTile, 2 * kTile);
    if (!GameDataGenerator::AddPng(files, "GameData\\Animate\\torch.png", torch, PngWriter::Format::Rgb,
                                   Packing::Auto, error)) {
        return false;
    }
    const std::string points = Line("Number", 2) + Line("Height", 2 * kTile) + Line("nPointX", 0) +
                               Line("nPointY", kTile) + Line("nWalk", 0) + Line("nPointX", 0) + Line("nPointY", 0) +
                               Line("nWalk", 1);
    files.push_back({"GameData\\Animate\\torch.txt", GameDataGenerator::Bytes(points), Packing::Auto});
    return true;
}

const TileSheet& SheetByPicture(int picture)
{
    return *std::find_if(std::begin(kSheets), std::end(kSheets),
                         [&](const TileSheet& sheet) { return sheet.picture == picture; });
}

void AddMap(std::vector<File>& files, const MapSpec& map)
{
    const std::string folder = std::string("GameData\\map\\") + map.name + "\\";
    std::vector<uint8_t> cells(36, 0);
    GameDataGenerator::PutLe(cells, static_cast<uint32_t>(map.width), 4);
    GameDataGenerator::PutLe(cells, static_cast<uint32_t>(map.height), 4);
    for (int tx = 0; tx < map.width; ++tx) {
        for (int ty = 0; ty < map.height; ++ty) {
            const bool border = tx == 0 || ty == 0 || tx == map.width - 1 || ty == map.height - 1;
            const TileSheet& sheet = SheetByPicture(border ? map.borderPicture : map.fillPicture);
            cells.push_back(static_cast<uint8_t>((tx * 7 + ty * 3) % sheet.tiles + 1));
            cells.push_back(static_cast<uint8_t>(sheet.picture));
        }
    }
    files.push_back({folder + "back.map", cells, Packing::Auto});

    const int pixelHeight = map.height * kTile;
    std::string back = Line("Number", static_cast<int>(map.huts.size()));
    for (const Placement& hut : map.huts) {
        back += Line("Name", "hut") + Line("nPointX", hut.x) + Line("nPointY", hut.y) +
                Line("nDepth", pixelHeight - (hut.y + kHutFoot));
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
        config += Line("x", animation.x) + Line("y", animation.y) + Line("file", "torch.spr") +
                  Line("FrameDelay", animation.frameDelay);
    }
    files.push_back({folder + "config.txt", GameDataGenerator::Bytes(config), Packing::Auto});
}

} // namespace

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

std::vector<std::string> MapDataGenerator::MapNames()
{
    std::vector<std::string> names;
    for (const MapSpec& map : Maps()) {
        names.push_back(map.name);
    }
    return names;
}
