#pragma once
#include "kestrin/view/EngineObject.h"
#include "kestrin/scene/TileInfo.h"

#include <cstdint>
#include <vector>

namespace kestrin {

// Per cell of the current map: 1 blocked, anything else free; row by row.
class ObstacleGrid : public EngineObject {
public:
    ~ObstacleGrid() override;
    static ObstacleGrid* Current();

    // A grid of free cells, then the cells whose picture id names a blocking sheet
    // marked; cells are back.map's (column by column, two bytes a cell).
    bool Build(int32_t width, int32_t height, const std::vector<uint8_t>& mapCells, const std::vector<TileInfo>& tiles);
    void MarkByBrush(const std::vector<uint8_t>& mapCells, const std::vector<TileInfo>& tiles);
    // Map pixels; row and column 0 of the pixels are never walkable.
    bool IsWalkable(int32_t x, int32_t y) const;
    // Every pixel from (x0, y0) to (x1, y1), both included, is walkable; an empty
    // area is.
    bool IsAreaWalkable(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // Cells outside the grid are left alone.
    void Block(int32_t tx, int32_t ty);
    const uint8_t* Cells() const { return cells_.empty() ? nullptr : cells_.data(); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    std::vector<uint8_t> cells_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace kestrin
