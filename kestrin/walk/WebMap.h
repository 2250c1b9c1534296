#pragma once
// The room graph with coordinates that the map views draw, scanned from
// webmap.json: nodes with a name, a point and named neighbours resolved to
// node indices, and an index sorted by name.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct MapNode {
    char name[64] = {};
    float x = 0, y = 0;
    int32_t neighbourCount = 0;
    char neighbourNames[20][64] = {};
    int32_t neighbourIndices[20] = {};
};

class WebMap {
public:
    static constexpr int kNodeMax = 2048;
    static constexpr int kNeighbourMax = 20;
    static constexpr std::size_t kFileMax = 4000000;
    static constexpr float kFarSquared = 0.0484f;

    // Reads the file once per object; later calls answer from the result.
    bool LoadWebMap(const std::vector<std::string>& paths);
    // Scans the text of a webmap.json (UTF-8); true when nodes were found.
    bool LoadText(std::string_view text);

    int FindMapNode(std::string_view gbkName) const;
    // Node of the room: by its id when that is found, else by its name.
    int CurrentMapNode(const std::string& roomName, const std::string& roomId) const;
    bool MapNodesFar(int a, int b) const;

    int Count() const { return static_cast<int>(nodes_.size()); }
    const MapNode& Node(int i) const { return nodes_[i]; }

private:
    void BuildMapIndex();

    bool attempted_ = false;
    std::vector<MapNode> nodes_;
    std::vector<int32_t> sorted_;
};

}  // namespace kestrin
