#pragma once
// What the connection needs of the window that owns it: status lines, the
// tray icon, the reconnect timer and a watch on the socket that calls
// ServerSocket::OnReceive on the owner's thread when data or a close arrives.
#include <string>

namespace pellor {

class ServerSocketHost {
public:
    virtual ~ServerSocketHost() = default;
    virtual void PrintStatus(const std::string& text) = 0;
    virtual void ShowDisconnected() = 0;
    virtual void StartReconnectTimer(int delayMs) = 0;
    virtual void KillReconnectTimer() = 0;
    virtual void WatchSocket(int fd) = 0;
    virtual void UnwatchSocket() = 0;
};

}  // namespace pellor
