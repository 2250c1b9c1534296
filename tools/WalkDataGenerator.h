#pragma once
// The walking data beside a program: rooms.dat (GBK) and webmap.json
// (UTF-8), for a world file of the stand-in server or for a large grid.
#include <string>

class WalkDataGenerator {
public:
    struct Graph;

    static constexpr int kGridSide = 64;  // the large world: 64 x 64 rooms
    static constexpr double kSpacing = 0.1;

    // From a stand-in world file (UTF-8): rooms by their shown names, exits
    // as the file gives them, points laid out from the exit words.
    static bool FromWorldFile(const std::string& worldFile, const std::string& outDir, std::string* error);
    // Room i of the grid is named LargeRoomName(i); exits to the four neighbours.
    static bool LargeWorld(const std::string& outDir, std::string* error);
    static std::string LargeRoomName(int index);  // GBK
};
