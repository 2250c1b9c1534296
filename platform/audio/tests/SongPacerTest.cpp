#include "platform/audio/SongPacer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform {

namespace {

struct Sent {
    int64_t at;
    uint32_t message;
    bool operator==(const Sent&) const = default;
};

// A clock that moves only when the walk waits: each wait moves it by what was
// asked for plus `late` (negative: the wait ends early, by at most all but 1 ms).
struct VirtualClock {
    int64_t now = 7000;
    int late = 0;
    int stopAtWait = 0; // the wait that sees the stop signal; 0: none
    std::vector<int> waits;
    std::vector<Sent> sent;

    bool Run(const std::vector<SongEvent>& events)
    {
        const int64_t start = now;
        return SongPacer::Walk(
            events,
            [&](int ms) {
                waits.push_back(ms);
                now += std::max(1, ms + late);
                return static_cast<int>(waits.size()) == stopAtWait;
            },
            [&](uint32_t m) { sent.push_back({now - start, m}); }, [&] { return now; });
    }
};

const std::vector<SongEvent> kSong = {{0, 1}, {0, 2}, {120, 3}, {121, 4}, {230, 5}};

TEST(SongPacerTest, EachEventGoesOutWhenDueInWaitsOfAtMost50Ms)
{
    const struct {
        const char* name;
        int late;
        std::vector<int> waits;
        std::vector<Sent> sent;
    } cases[] = {
        {"on time", 0, {50, 50, 20, 1, 50, 50, 9}, {{0, 1}, {0, 2}, {120, 3}, {121, 4}, {230, 5}}},
        // Waking early only means waiting again for the rest (waits not listed).
        {"early", -30, {}, {{0, 1}, {0, 2}, {120, 3}, {121, 4}, {230, 5}}},
        // Waking late sends what fell due meanwhile without a wait.
        {"late", 30, {50, 40, 50}, {{0, 1}, {0, 2}, {150, 3}, {150, 4}, {230, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        clock.late = c.late;
        EXPECT_TRUE(clock.Run(kSong));
        if (!c.waits.empty()) {
            EXPECT_EQ(clock.waits, c.waits);
        }
        for (int ms : clock.waits) {
            EXPECT_GT(ms, 0);
            EXPECT_LE(ms, SongPacer::kMaxWaitMs);
        }
        EXPECT_EQ(clock.sent, c.sent);
    }
}

TEST(SongPacerTest, TheStopSignalEndsTheWalkAtOnce)
{
    VirtualClock clock;
    clock.stopAtWait = 3;
    EXPECT_FALSE(clock.Run(kSong));
    EXPECT_EQ(clock.waits, (std::vector<int>{50, 50, 20}));
    EXPECT_EQ(clock.sent, (std::vector<Sent>{{0, 1}, {0, 2}}));

    VirtualClock empty;
    EXPECT_TRUE(empty.Run({}));
    EXPECT_TRUE(empty.waits.empty());
}

} // namespace

}  // namespace platform
