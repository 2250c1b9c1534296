#pragma once
#include <cstdint>
#include <deque>
#include <vector>

struct TilePoint {
    int32_t x, y;
    bool operator==(const TilePoint& o) const { return x == o.x && y == o.y; }
};

// The avatar's path search over the obstacle grid: best first by steps plus the
// Manhattan distance, the newest of equal keys first, four neighbours in the order
// up, down, left, right. Its tables are sized from each grid and kept for the next
// search; one search at a time.
class GridPathSearch {
public:
    // cells: width x height bytes row by row, 1 = blocked. Empties path, then fills
    // it from start to target, both included; empty when there is none.
    void Find(const uint8_t* cells, int32_t width, int32_t height, TilePoint start, TilePoint target,
              std::deque<TilePoint>& path);

private:
    struct Node {
        int32_t steps;
        int32_t x, y;
        int32_t predecessor; // index into nodes_, -1 for the start
    };
    void Push(int32_t node, int32_t key);

    std::vector<int32_t> cost_;
    std::vector<Node> nodes_;
    // Open entries by key; each bucket is taken newest first.
    std::vector<std::vector<int32_t>> buckets_;
    int32_t lowestKey_ = 0;
    int32_t open_ = 0;
};

// The one search of the program.
void FindGridPath(const uint8_t* cells, int32_t width, int32_t height, int32_t startX, int32_t startY,
                  int32_t targetX, int32_t targetY, std::deque<TilePoint>& path);
