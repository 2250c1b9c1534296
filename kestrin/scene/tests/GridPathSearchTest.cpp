// The avatar's path search: fixed cases, and the same paths as a plain
// implementation of the search (a sorted list, costs from 8192, predecessors walked).
#include "kestrin/scene/GridPathSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <list>
#include <memory>
#include <ostream>
#include <vector>

namespace kestrin {

inline std::ostream& operator<<(std::ostream& out, const TilePoint& p)
{
    return out << "(" << p.x << "," << p.y << ")";
}

namespace {

struct RefNode {
    int steps, x, y;
    RefNode* predecessor;
};

void ReferenceSearch(const std::vector<uint8_t>& cells, int w, int h, TilePoint s, TilePoint t,
                     std::deque<TilePoint>& path)
{
    path.clear();
    std::vector<int> cost(static_cast<std::size_t>(w) * h, 8192);
    std::vector<std::unique_ptr<RefNode>> pool;
    std::list<std::pair<int, RefNode*>> open; // ascending key, newest first among equals
    auto hval = [&](int x, int y) { return std::abs(t.x - x) + std::abs(t.y - y); };
    auto insert = [&](RefNode* n, int key) {
        auto it = open.begin();
        while (it != open.end() && it->first < key)
            ++it;
        open.insert(it, {key, n});
    };
    pool.push_back(std::make_unique<RefNode>(RefNode{0, s.x, s.y, nullptr}));
    insert(pool.back().get(), hval(s.x, s.y));
    const int dx[4] = {0, 0, -1, 1}, dy[4] = {-1, 1, 0, 0};
    while (!open.empty()) {
        RefNode* n = open.front().second;
        open.pop_front();
        if (n->x == t.x && n->y == t.y) {
            for (RefNode* p = n; p; p = p->predecessor)
                path.push_front({p->x, p->y});
            return;
        }
        for (int k = 0; k < 4; ++k) {
            const int nx = n->x + dx[k], ny = n->y + dy[k];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || cells[static_cast<std::size_t>(ny) * w + nx] == 1)
                continue;
            bool onChain = false;
            for (RefNode* p = n; p; p = p->predecessor)
                onChain |= p->x == nx && p->y == ny;
            int& c = cost[static_cast<std::size_t>(ny) * w + nx];
            if (onChain || n->steps + 1 >= c)
                continue;
            c = n->steps + 1;
            pool.push_back(std::make_unique<RefNode>(RefNode{n->steps + 1, nx, ny, n}));
            insert(pool.back().get(), n->steps + 1 + hval(nx, ny));
        }
    }
}

std::vector<uint8_t> Grid(const std::vector<std::string>& rows)
{
    std::vector<uint8_t> cells;
    for (const std::string& r : rows)
        for (char c : r)
            cells.push_back(c == '#' ? 1 : 0);
    return cells;
}

TEST(FindGridPath, FixedCases)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        TilePoint start, target;
        std::vector<TilePoint> path;
    };
    const Case cases[] = {
        {"openRow", {"....", "...."}, {0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"startIsGoal", {"...", "..."}, {1, 1}, {1, 1}, {{1, 1}}},
        {"walledIn", {".#.", "##.", "..."}, {0, 0}, {2, 2}, {}},
        {"targetBlocked", {"...", ".#.", "..."}, {0, 0}, {1, 1}, {}},
        {"aroundAWall", {".#.", ".#.", "..."}, {0, 0}, {2, 0}, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}},
        {"targetOutside", {"..", ".."}, {0, 0}, {5, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> cells = Grid(c.rows);
        std::deque<TilePoint> path = {{9, 9}};
        FindGridPath(cells.data(), static_cast<int>(c.rows[0].size()), static_cast<int>(c.rows.size()), c.start.x,
                     c.start.y, c.target.x, c.target.y, path);
        EXPECT_EQ(std::vector<TilePoint>(path.begin(), path.end()), c.path);
    }
}

TEST(FindGridPath, SamePathsAsThePlainSearch)
{
    std::srand(11);
    for (int round = 0; round < 300; ++round) {
        const int w = 2 + std::rand() % 40, h = 2 + std::rand() % 40, density = std::rand() % 45;
        std::vector<uint8_t> cells(static_cast<std::size_t>(w) * h);
        for (auto& c : cells)
            c = std::rand() % 100 < density ? 1 : 0;
        const TilePoint s{std::rand() % w, std::rand() % h}, t{std::rand() % w, std::rand() % h};
        cells[static_cast<std::size_t>(t.y) * w + t.x] = 0;
        std::deque<TilePoint> mine, reference;
        FindGridPath(cells.data(), w, h, s.x, s.y, t.x, t.y, mine);
        ReferenceSearch(cells, w, h, s, t, reference);
        ASSERT_EQ(mine, reference) << "round " << round << " " << w << "x" << h;
    }
}

TEST(FindGridPath, TablesFollowTheMapSize)
{
    // Larger than 200 tiles both ways: the far corner is reached along a shortest path.
    const int w = 260, h = 230;
    std::vector<uint8_t> cells(static_cast<std::size_t>(w) * h, 0);
    std::deque<TilePoint> path;
    FindGridPath(cells.data(), w, h, 0, 0, w - 1, h - 1, path);
    ASSERT_EQ(path.size(), static_cast<std::size_t>(w + h - 1));
    EXPECT_EQ(path.back(), (TilePoint{w - 1, h - 1}));
    // A smaller map afterwards uses only its own cells.
    std::vector<uint8_t> small = Grid({"..", "#."});
    FindGridPath(small.data(), 2, 2, 0, 0, 1, 1, path);
    EXPECT_EQ(std::vector<TilePoint>(path.begin(), path.end()), (std::vector<TilePoint>{{0, 0}, {1, 0}, {1, 1}}));
}

} // namespace

}  // namespace kestrin
