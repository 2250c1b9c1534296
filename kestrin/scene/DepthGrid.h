#pragma once
#include "kestrin/view/DepthCells.h"

#include <cstdint>
#include <vector>

namespace kestrin {

// Per cell the base line of the scenery in front (pixels up from the map's
// bottom edge), 0 for none; row by row.
class DepthGrid : public DepthCells {
public:
    ~DepthGrid() override;
    bool Build(int32_t width, int32_t height);
    const uint32_t* Cells() const override { return values_.empty() ? nullptr : values_.data(); }
    int32_t CellCount() const override { return static_cast<int32_t>(values_.size()); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Cells outside the grid are left alone.
    void Set(int32_t tx, int32_t ty, int32_t depth);
    int32_t At(int32_t tx, int32_t ty) const;

private:
    std::vector<uint32_t> values_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace kestrin
