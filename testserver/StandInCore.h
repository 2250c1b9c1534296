#pragma once
// State both stand-in servers share: the listener, the log, and the lock
// and condition that every bounded wait of theirs uses.
#include "testserver/Acceptor.h"
#include "testserver/EventLog.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace testserver {

class StandInCore {
public:
    // Opens the log, then listens; banner is logged with the port appended.
    bool Open(uint16_t port, const std::string& logFile, bool logToStdout, Acceptor::OnAccept onAccept,
              Acceptor::OnTick onTick, const std::string& banner, std::string* error);
    // Marks stopping, wakes every waiter and joins the accepting thread.
    // False when it was not running.
    bool BeginStop();
    uint16_t Port() const;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool running = false;   // guarded by mutex
    bool stopping = false;  // guarded by mutex
    EventLog log;
    Acceptor acceptor;
};

}  // namespace testserver
