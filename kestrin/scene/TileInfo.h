#pragma once
#include <cstdint>
#include <string>

namespace kestrin {

// One tile sheet of GameData\TgaPixel\system.txt.
struct TileInfo {
    int32_t brushType = 0;
    std::string name; // the pinyin form of the sheet's name
    std::string middle;
    std::string reverse;
    int32_t pictureId = 0;

    // Tiles in a row of the sheet.
    int32_t TilesPerRow() const { return brushType == 0 || brushType == 11 ? 2 : brushType == 1 || brushType == 2 ? 3 : 4; }
    bool Blocks() const { return brushType == 2 || brushType == 3 || brushType == 11; }
};

}  // namespace kestrin
