#pragma once
#include <cstdint>
#include <deque>
#include <vector>

namespace kestrin {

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
    struct Open {
        int32_t index; // into the padded tables
        int16_t x, y;
    };

    // Per cell of the grid with a border of one cell around it, row by row: the
    // fewest steps found (the lowest value for cells never entered: blocked,
    // border, start) and the cell they came from (-1: the start).
    std::vector<int32_t> cost_;
    std::vector<int32_t> parent_;
    // Open cells by key (steps + distance), each key's taken newest first. A cell
    // reached again more cheaply leaves its old entry behind; that one comes out
    // after the cheaper (same distance, fewer steps) and is passed over.
    std::vector<std::vector<Open>> buckets_;
    int32_t highestKey_ = -1; // of the last search, whose buckets may still hold entries
};

// The one search of the program.
void FindGridPath(const uint8_t* cells, int32_t width, int32_t height, int32_t startX, int32_t startY,
                  int32_t targetX, int32_t targetY, std::deque<TilePoint>& path);

}  // namespace kestrin
