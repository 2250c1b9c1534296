/*
 * Holds one byte per 16-pixel tile and answers from it whether map pixels are free. Build sizes
 * the grid and has MarkByBrush block tiles by their sheet's brush type; Block then adds single
 * tiles, which a later Build drops.
 */
#include "kestrin/scene/ObstacleGrid.h"

#include "kestrin/view/EngineState.h"

#include <new>

namespace kestrin {

ObstacleGrid::~ObstacleGrid() = default;

ObstacleGrid* ObstacleGrid::Current()
{
    return static_cast<ObstacleGrid*>(theEngine.obstacleGrid);
}

bool ObstacleGrid::Build(int32_t width, int32_t height, const std::vector<uint8_t>& mapCells,
                         const std::vector<TileInfo>& tiles)
{
    cells_.clear();
    // The size stays 0 x 0 until the cells are allocated, so after a failure IsWalkable refuses
    // every pixel.
    width_ = height_ = 0;
    if (width < 0 || height < 0)
        return false;
    try {
        cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    MarkByBrush(mapCells, tiles);
    return true;
}

void ObstacleGrid::MarkByBrush(const std::vector<uint8_t>& mapCells, const std::vector<TileInfo>& tiles)
{
    // Ids missing from tiles keep brush 0 and stay free; of two sheets with one id the later wins.
    int32_t brush[256] = {};
    for (const TileInfo& t : tiles)
        if (t.pictureId >= 0 && t.pictureId < 256) // other ids can name no cell
            brush[t.pictureId] = t.brushType;
    const std::size_t need = static_cast<std::size_t>(width_) * height_ * 2;
    if (mapCells.size() < need)
        return;
    for (int32_t tx = 0; tx < width_; ++tx)
        for (int32_t ty = 0; ty < height_; ++ty) {
            // The map runs by columns and the grid by rows: at 20 x 10, tile (3, 2) reads byte 2 *
            // (3 * 10 + 2) + 1 = 65 and marks cell 2 * 20 + 3 = 43.
            const int32_t b = brush[mapCells[2 * (static_cast<std::size_t>(tx) * height_ + ty) + 1]];
            if (b == 2 || b == 3 || b == 11)
                cells_[static_cast<std::size_t>(ty) * width_ + tx] = 1;
        }
}

bool ObstacleGrid::IsWalkable(int32_t x, int32_t y) const
{
    if (x <= 0 || y <= 0 || x >= width_ * 16 || y >= height_ * 16)
        return false;
    return cells_[static_cast<std::size_t>(y / 16) * width_ + x / 16] != 1;
}

void ObstacleGrid::Block(int32_t tx, int32_t ty)
{
    if (tx >= 0 && ty >= 0 && tx < width_ && ty < height_)
        cells_[static_cast<std::size_t>(ty) * width_ + tx] = 1;
}

bool ObstacleGrid::IsAreaWalkable(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    if (x1 < x0 || y1 < y0)
        return true;
    if (x0 <= 0 || y0 <= 0 || x1 >= width_ * 16 || y1 >= height_ * 16)
        return false;
    // Both end tiles count: x from 30 to 33 touches tile columns 1 and 2.
    for (int32_t ty = y0 / 16; ty <= y1 / 16; ++ty)
        for (int32_t tx = x0 / 16; tx <= x1 / 16; ++tx)
            if (cells_[static_cast<std::size_t>(ty) * width_ + tx] == 1)
                return false;
    return true;
}

}  // namespace kestrin
