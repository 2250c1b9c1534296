#include "testserver/StandInCore.h"

namespace testserver {

bool StandInCore::Open(uint16_t port, const std::string& logFile, bool logToStdout, Acceptor::OnAccept onAccept,
                       Acceptor::OnTick onTick, const std::string& banner, std::string* error)
{
    std::lock_guard lock(mutex);
    if (running || stopping) {
        if (error)
            *error = "it was started before";
        return false;
    }
    if (!logFile.empty() && !log.OpenFile(logFile, error))
        return false;
    log.SetStdout(logToStdout);
    if (!acceptor.Start(port, std::move(onAccept), std::move(onTick), error))
        return false;
    running = true;
    log.Add(banner + std::to_string(acceptor.Port()));
    return true;
}

bool StandInCore::BeginStop()
{
    {
        std::lock_guard lock(mutex);
        if (!running)
            return false;
        running = false;
        stopping = true;
    }
    changed.notify_all();
    // Called without the mutex: the accept callbacks take it too, so joining their thread while
    // holding it could deadlock.
    acceptor.Stop();
    return true;
}

uint16_t StandInCore::Port() const
{
    std::lock_guard lock(mutex);
    return running ? acceptor.Port() : 0;
}

}  // namespace testserver
