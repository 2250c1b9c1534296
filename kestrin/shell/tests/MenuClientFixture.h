#pragma once
// A client logged in to the stand-in server in a room with a waiter who
// sells things, carrying a sword and three pills; the panel's clock is ours.
#include "kestrin/shell/ClientApp.h"
#include "platform/ui/MessageBoxes.h"
#include "testserver/TestServer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrin {
using namespace ::platform;

class ScratchFolder;

class MenuClientFixture {
public:
    static constexpr int32_t kPlayer = 812;
    static constexpr int32_t kWaiter = 5;

    explicit MenuClientFixture(const std::string& tag);
    ~MenuClientFixture();
    // Logs in and waits until the world is there.
    bool Start();
    // Clicks the pop-up row with this label (GBK), paging as needed.
    bool ClickRow(const std::string& label);

    testserver::TestServer game;
    MessageBoxRecorder boxes;
    std::unique_ptr<ScratchFolder> dir;
    std::unique_ptr<ClientApp> app;
    int64_t now = 100000;
    // The display mode the client starts in (kept in client.cfg before the start).
    int displayMode = 0;
};

}  // namespace kestrin
