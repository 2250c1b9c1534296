/*
 * Finds a shortest four-way route over a byte grid, with a bucket queue in place of a heap. Find
 * numbers its nodes as it reaches them, Push files those numbers under steps plus remaining
 * distance, and the loop takes from the lowest filled bucket until the target comes out. The route
 * is then read back through the predecessor links.
 */
#include "kestrin/view/GridPathSearch.h"

#include <cstdlib>
#include <limits>

void GridPathSearch::Push(int32_t node, int32_t key)
{
    if (static_cast<std::size_t>(key) >= buckets_.size())
        buckets_.resize(static_cast<std::size_t>(key) + 1);
    buckets_[static_cast<std::size_t>(key)].push_back(node);
    if (key < lowestKey_)
        lowestKey_ = key;
    ++open_;
}

void GridPathSearch::Find(const uint8_t* cells, int32_t width, int32_t height, TilePoint start, TilePoint target,
                          std::deque<TilePoint>& path)
{
    path.clear();
    if (!cells || width <= 0 || height <= 0)
        return;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    cost_.assign(count, std::numeric_limits<int32_t>::max());
    nodes_.clear();
    // A search that reached its target leaves entries behind, and those would index the emptied
    // nodes_. Clearing bucket by bucket keeps their memory.
    for (auto& b : buckets_)
        b.clear();
    lowestKey_ = 0;
    open_ = 0;
    auto h = [&](int32_t x, int32_t y) { return std::abs(target.x - x) + std::abs(target.y - y); };
    auto inGrid = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < width && y < height; };

    nodes_.push_back({0, start.x, start.y, -1});
    Push(0, h(start.x, start.y));
    static constexpr int32_t kDx[4] = {0, 0, -1, 1};
    static constexpr int32_t kDy[4] = {-1, 1, 0, 0};
    while (open_ > 0) {
        // Ends because open_ counts an entry still waiting, and Push keeps lowestKey_ at or below
        // the lowest filled bucket.
        while (buckets_[static_cast<std::size_t>(lowestKey_)].empty())
            ++lowestKey_;
        auto& bucket = buckets_[static_cast<std::size_t>(lowestKey_)];
        const int32_t index = bucket.back();
        bucket.pop_back();
        --open_;
        // A copy, since the push_back below may move nodes_. For the same reason bucket is not
        // touched after the pop: Push may resize buckets_.
        const Node node = nodes_[static_cast<std::size_t>(index)];
        if (node.x == target.x && node.y == target.y) {
            for (int32_t at = index; at >= 0; at = nodes_[static_cast<std::size_t>(at)].predecessor)
                path.push_front({nodes_[static_cast<std::size_t>(at)].x, nodes_[static_cast<std::size_t>(at)].y});
            return;
        }
        // From (0,0) to (2,1), down and right both get key 1 + 2 = 3; right is filed last and so
        // is expanded first.
        for (int k = 0; k < 4; ++k) {
            const int32_t nx = node.x + kDx[k], ny = node.y + kDy[k];
            if (!inGrid(nx, ny))
                continue;
            const std::size_t cell = static_cast<std::size_t>(ny) * width + nx;
            // Every other predecessor already costs less than this step; only the
            // start, whose cost is never set, needs the test.
            if (cells[cell] == 1 || (nx == start.x && ny == start.y))
                continue;
            const int32_t steps = node.steps + 1;
            if (steps >= cost_[cell])
                continue;
            cost_[cell] = steps;
            nodes_.push_back({steps, nx, ny, index});
            Push(static_cast<int32_t>(nodes_.size() - 1), steps + h(nx, ny));
        }
    }
}

void FindGridPath(const uint8_t* cells, int32_t width, int32_t height, int32_t startX, int32_t startY,
                  int32_t targetX, int32_t targetY, std::deque<TilePoint>& path)
{
    static GridPathSearch search;
    search.Find(cells, width, height, {startX, startY}, {targetX, targetY}, path);
}
