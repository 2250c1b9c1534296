/*
 * Holds one depth value per map cell in a row-major array that Build sizes and zeroes, while Set
 * and At check bounds so that a cell outside does no harm.
 */
#include "kestrin/scene/DepthGrid.h"

#include <new>

namespace kestrin {

DepthGrid::~DepthGrid() = default;

bool DepthGrid::Build(int32_t width, int32_t height)
{
    width_ = width;
    height_ = height;
    values_.clear();
    // A zero side yields an empty grid and counts as success; a negative side without a zero
    // beside it fails.
    if (width <= 0 || height <= 0) {
        width_ = height_ = 0;
        return width == 0 || height == 0;
    }
    try {
        values_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        width_ = height_ = 0;
        return false;
    }
    return true;
}

void DepthGrid::Set(int32_t tx, int32_t ty, int32_t depth)
{
    if (tx >= 0 && ty >= 0 && tx < width_ && ty < height_)
        values_[static_cast<std::size_t>(ty) * width_ + tx] = static_cast<uint32_t>(depth);
}

int32_t DepthGrid::At(int32_t tx, int32_t ty) const
{
    if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_)
        return 0;
    return static_cast<int32_t>(values_[static_cast<std::size_t>(ty) * width_ + tx]);
}

}  // namespace kestrin
