#pragma once
#include <cstdint>

namespace kestrin {

// Per-cell depth values of the current map, row by row, the map's width in
// tiles to a row; read by the blend behind scenery.
class DepthCells {
public:
    virtual ~DepthCells() = default;
    virtual const uint32_t* Cells() const = 0;
    virtual int32_t CellCount() const = 0;

    // The value of cell (col, row) of a map tilesWide cells wide; 0 (nothing in front)
    // for a cell outside the map, so a column past the right edge never reads the next row.
    uint32_t ValueAt(int32_t col, int32_t row, int32_t tilesWide) const
    {
        const uint32_t* cells = Cells();
        if (!cells || col < 0 || row < 0 || col >= tilesWide)
            return 0;
        const int64_t index = static_cast<int64_t>(row) * tilesWide + col;
        return index < CellCount() ? cells[index] : 0;
    }
};

}  // namespace kestrin
