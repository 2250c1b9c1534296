#pragma once
// The 30 cells of the carried-items grid. Cells keep object ids, never
// pointers: an object freed by the world cannot be reached through a cell.
#include <array>
#include <cstdint>

namespace kestrin {

class PropertySet;

class InventoryGrid {
public:
    static constexpr int32_t kCells = 30;

    void Clear() { cells_.fill(0); }
    // Into cell (or the lowest free one); the object's client-side "map/bx"
    // follows. With every cell taken the object stays out.
    void Place(int32_t cell, PropertySet& object);
    void Remove(PropertySet& object);
    // The object id in a cell, 0 for an empty one or a cell outside the grid.
    int32_t At(int32_t cell) const;

private:
    std::array<int32_t, kCells> cells_{};
};

}  // namespace kestrin
