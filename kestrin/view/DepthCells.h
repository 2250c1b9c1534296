#pragma once
#include <cstdint>

// Per-cell depth values of the current map, row by row, the map's width in
// tiles to a row; read by the blend behind scenery.
class DepthCells {
public:
    virtual ~DepthCells() = default;
    virtual const uint32_t* Cells() const = 0;
    virtual int32_t CellCount() const = 0;
};
