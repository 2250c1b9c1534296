#pragma once
// A recording session on a real connection: it answers the connection's
// events as the windowed session does (login line on connect) and runs its
// queued calls on the test's thread.
#include <chrono>
#include <functional>
#include <string>

#include "platform/ui/EventQueue.h"
#include "kestrin/session/game/tests/RecordingSession.h"

namespace kestrin {
using namespace ::platform;

class NetSession : public RecordingSession {
public:
    NetSession() : RecordingSession(false)
    {
        SetUiPoster(&queue);
        SetNetTimeouts(3000, 3000);
    }
    ~NetSession() override
    {
        GameConnection::Disconnect();
        queue.Shutdown();
    }

    void OnConnected() override
    {
        calls.push_back("Connected()");
        SendLogin();
        SetConnected();
    }
    void OnDisconnected() override
    {
        calls.push_back("Disconnected()");
        GameConnection::OnDisconnected();
    }

    // Runs queued calls until done() holds; bounded.
    bool RunUntil(const std::function<bool()>& done, int limitMs = 10000)
    {
        return queue.RunUntil(done, std::chrono::milliseconds(limitMs));
    }
    bool Called(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }

    static std::string DataFile(const std::string& name) { return std::string(SESSION_TEST_DATA) + "/" + name; }

    EventQueue queue;
};

}  // namespace kestrin
