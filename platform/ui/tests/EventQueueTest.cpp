/*
 * Checks EventQueue's order, limits and shutdown. Any thread may post, but calls run on the thread
 * that invokes a Run method, so the tests' counters need no lock.
 */
#include "platform/ui/EventQueue.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace platform {

using namespace std::chrono_literals;

TEST(EventQueue, RunsCallsFromOtherThreadsInPostingOrder)
{
    EventQueue q;
    std::vector<int> seen;
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i)
            q.Post([&seen, i] { seen.push_back(i); });
    });
    EXPECT_TRUE(q.RunUntil([&] { return seen.size() == 100; }, 5s));
    producer.join();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(seen[i], i);
}

TEST(EventQueue, RunPendingLeavesCallsPostedWhileRunning)
{
    EventQueue q;
    int inner = 0;
    // The inner call is posted while RunPending is at work and must wait for the next round;
    // otherwise a call that reposts itself could keep one round going forever.
    q.Post([&] { q.Post([&] { ++inner; }); });
    EXPECT_EQ(q.RunPending(), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_FALSE(q.Empty());
    EXPECT_EQ(q.RunPending(), 1);
    EXPECT_EQ(inner, 1);
}

TEST(EventQueue, WaitsEndAtTheirLimit)
{
    EventQueue q;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(q.RunOne(30ms));
    EXPECT_FALSE(q.RunUntil([] { return false; }, 30ms));
    // Two waits of 30 ms, one after the other.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
}

TEST(EventQueue, ShutdownDropsQueuedCallsAndRefusesNewOnes)
{
    EventQueue q;
    int ran = 0;
    q.Post([&] { ++ran; });
    q.Shutdown();
    EXPECT_FALSE(q.Post([&] { ++ran; }));
    EXPECT_EQ(q.RunPending(), 0);
    EXPECT_FALSE(q.RunOne(10ms));
    EXPECT_EQ(ran, 0);
}

}  // namespace platform
