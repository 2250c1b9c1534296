/*
 * Finds a shortest four-way route over a byte grid by taking open cells from buckets numbered by
 * steps plus remaining distance. Find copies the grid into a bordered cost table, enters the
 * start's neighbours and works upward through the buckets until the target comes out, then follows
 * the parent links back to build the path. The tables outlive a call, so each search first resets
 * what the last one left in the costs and buckets.
 */
#include "kestrin/scene/GridPathSearch.h"

#include <cstdlib>
#include <limits>

namespace kestrin {

namespace {
constexpr int32_t kFromStart = -1;
constexpr int32_t kNever = std::numeric_limits<int32_t>::min();
} // namespace

void GridPathSearch::Find(const uint8_t* cells, int32_t width, int32_t height, TilePoint start, TilePoint target,
                          std::deque<TilePoint>& path)
{
    path.clear();
    // This comes before the grid is checked, so standing on the target gives a one-tile path even
    // with no grid.
    if (start == target) {
        path.push_back(start);
        return;
    }
    // Open keeps its coordinates in 16 bits, which the limit of 32000 respects; it also keeps the
    // padded cell count within an int32_t.
    if (!cells || width <= 0 || height <= 0 || width > 32000 || height > 32000)
        return;
    const int32_t stride = width + 2;
    const std::size_t padded = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 2);
    // The border keeps kNever, which no step count undercuts, so the main loop can enter
    // neighbours without bounds checks. Old parents may stay, as they are read just for cells
    // entered in this search.
    cost_.assign(padded, kNever);
    parent_.resize(padded);
    for (int32_t y = 0; y < height; ++y) {
        int32_t* row = cost_.data() + static_cast<std::size_t>(y + 1) * stride + 1;
        const uint8_t* in = cells + static_cast<std::size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x)
            row[x] = in[x] == 1 ? kNever : std::numeric_limits<int32_t>::max();
    }
    const bool startInGrid = start.x >= 0 && start.y >= 0 && start.x < width && start.y < height;
    if (startInGrid) // the start is never entered again
        cost_[static_cast<std::size_t>(start.y + 1) * stride + start.x + 1] = kNever;
    const bool targetInGrid = target.x >= 0 && target.y >= 0 && target.x < width && target.y < height;
    // With -1 no open cell matches a target outside the grid, so the buckets run dry and the path
    // stays empty.
    const int32_t targetIndex = targetInGrid ? (target.y + 1) * stride + target.x + 1 : -1;
    for (int32_t k = 0; k <= highestKey_; ++k)
        buckets_[static_cast<std::size_t>(k)].clear();
    // A key is steps (at most the cells) plus the distance (at most the sides).
    const int32_t keys = static_cast<int32_t>(padded) + width + height;
    if (buckets_.size() < static_cast<std::size_t>(keys))
        buckets_.resize(static_cast<std::size_t>(keys));
    int32_t lowest = std::numeric_limits<int32_t>::max();
    highestKey_ = -1;
    auto enter = [&](int32_t index, int32_t x, int32_t y, int32_t from, int32_t steps, int32_t distance)
                     __attribute__((always_inline)) {
        int32_t& c = cost_[static_cast<std::size_t>(index)];
        // An equally long route does not replace the first one found, so the earlier parent
        // stands.
        if (steps >= c)
            return;
        c = steps;
        parent_[static_cast<std::size_t>(index)] = from;
        const int32_t key = steps + distance;
        buckets_[static_cast<std::size_t>(key)].push_back({index, static_cast<int16_t>(x), static_cast<int16_t>(y)});
        lowest = key < lowest ? key : lowest;
        highestKey_ = key > highestKey_ ? key : highestKey_;
    };
    auto h = [&](int32_t x, int32_t y) { return std::abs(target.x - x) + std::abs(target.y - y); };
    // Neighbours up, down, left, right.
    const TilePoint next[4] = {{start.x, start.y - 1}, {start.x, start.y + 1}, {start.x - 1, start.y},
                               {start.x + 1, start.y}};
    for (const TilePoint& n : next)
        if (n.x >= 0 && n.y >= 0 && n.x < width && n.y < height)
            enter((n.y + 1) * stride + n.x + 1, n.x, n.y, kFromStart, 1, h(n.x, n.y));
    // Each key's entries push keys of the same or the next but one; the search
    // ends when no bucket from the lowest to the highest holds anything.
    for (int32_t key = lowest; key <= highestKey_;) {
        auto& bucket = buckets_[static_cast<std::size_t>(key)];
        if (bucket.empty()) {
            ++key;
            continue;
        }
        const Open o = bucket.back();
        bucket.pop_back();
        const int32_t distance = h(o.x, o.y);
        // From (0,0) to (2,0), cell (1,0) has 1 step and distance 1, so key 2; taking the distance
        // off key 2 gives the step back.
        const int32_t steps = key - distance;
        if (steps > cost_[static_cast<std::size_t>(o.index)])
            continue;
        if (o.index == targetIndex) {
            // The links lead from target to start, hence push_front. With width 10 the stride is
            // 12 and cell (3,2) has index 40: 40 % 12 - 1 = 3 and 40 / 12 - 1 = 2.
            for (int32_t at = o.index; at != kFromStart; at = parent_[static_cast<std::size_t>(at)])
                path.push_front({at % stride - 1, at / stride - 1});
            path.push_front(start);
            return;
        }
        const int32_t up = distance + (o.y > target.y ? -1 : 1), down = distance + (o.y < target.y ? -1 : 1);
        const int32_t left = distance + (o.x > target.x ? -1 : 1), right = distance + (o.x < target.x ? -1 : 1);
        enter(o.index - stride, o.x, o.y - 1, o.index, steps + 1, up);
        enter(o.index + stride, o.x, o.y + 1, o.index, steps + 1, down);
        enter(o.index - 1, o.x - 1, o.y, o.index, steps + 1, left);
        enter(o.index + 1, o.x + 1, o.y, o.index, steps + 1, right);
    }
}

void FindGridPath(const uint8_t* cells, int32_t width, int32_t height, int32_t startX, int32_t startY,
                  int32_t targetX, int32_t targetY, std::deque<TilePoint>& path)
{
    static GridPathSearch search;
    search.Find(cells, width, height, {startX, startY}, {targetX, targetY}, path);
}

}  // namespace kestrin
