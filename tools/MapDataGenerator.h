#pragma once
// The generated map data: tile sheets, building pieces, title plates, the
// local animation sprite and two map folders (one narrow, one wider than
// the part of a map drawn at once).
#include "tools/GameDataGenerator.h"

#include <string>
#include <vector>

class MapDataGenerator {
public:
    static constexpr int kTile = 16;

    static bool Add(std::vector<GameDataGenerator::File>& files, std::string* error);
    // GBK names of the generated map folders.
    static std::vector<std::string> MapNames();
};
