#pragma once
// A connection driven by a plain event loop, recording what reaches the
// user-interface side.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/EventQueue.h"
#include "kestrin/session/connection/GameConnection.h"

namespace kestrin {
using namespace ::platform;

class ConnectionFixture : public ::testing::Test {
protected:
    using Event = GameConnection::NetEvent;

    struct Probe : GameConnection {
        std::vector<std::string> messages;
        std::vector<std::string> printed;
        void PrintText(const char* text) override { printed.emplace_back(text); }
        int OnMessage(char* text) override
        {
            messages.emplace_back(text);
            return 0;
        }
    };

    void SetUp() override
    {
        c.SetProtocolKey(ProtocolKey::Default());
        c.SetUiPoster(&queue);
        c.SetNetEventHandler([this](Event e) { events.push_back(e); });
        c.SetNetTimeouts(2000, 2000);
    }
    void TearDown() override
    {
        c.Disconnect();
    }

    // The scrambled record as the server sends it, TAB included.
    std::string Wire(std::string record)
    {
        c.Scramble(record.data());
        return record + "\t";
    }
    std::string Plain(std::string line)
    {
        c.Scramble(line.data());
        return line;
    }

    bool RunUntilEvents(std::size_t n, int ms = 5000)
    {
        return queue.RunUntil([&] { return events.size() >= n; }, std::chrono::milliseconds(ms));
    }
    bool RunUntilMessages(std::size_t n, int ms = 5000)
    {
        return queue.RunUntil([&] { return c.messages.size() >= n; }, std::chrono::milliseconds(ms));
    }
    // Waits, without running the loop, until the ring holds n records.
    bool WaitPending(int n, int ms = 5000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (c.Ring().Pending() < n) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    EventQueue queue; // outlives the connection: destroyed last
    Probe c;
    std::vector<Event> events;
};

}  // namespace kestrin
