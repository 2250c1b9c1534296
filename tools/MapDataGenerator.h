#pragma once
// The generated map data: tile sheets, buildings, title plates, the local
// animation sprite and the map folders: narrow, wider than the part of a map
// drawn at once, smaller than the view, a street of twenty buildings and the
// stand-by folders of rooms without a map.
#include "tools/GameDataGenerator.h"

#include <string>
#include <vector>

class MapDataGenerator {
public:
    static constexpr int kTile = 16;

    static bool Add(std::vector<GameDataGenerator::File>& files, std::string* error);
    // GBK names of the map folders that also get the fight view's pictures.
    static std::vector<std::string> MapNames();
    // GBK names of every generated map folder.
    static std::vector<std::string> AllMapNames();
    // The picture file of a building piece name ("客栈---1.tga" -> "kezhan1.png"); "" when unknown.
    static std::string PieceFile(const std::string& pieceName);
    // The picture file of a tile sheet name ("草地" -> "caodi.png"); "" when unknown.
    static std::string SheetFile(const std::string& sheetName);
};
