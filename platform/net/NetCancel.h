#pragma once
#include <atomic>

namespace platform {

// Wakes a thread out of any wait of TcpIo at once: every wait also watches
// this token's descriptor.
class NetCancel {
public:
    NetCancel();
    ~NetCancel();
    NetCancel(const NetCancel&) = delete;
    NetCancel& operator=(const NetCancel&) = delete;

    void Cancel();
    bool IsCancelled() const { return cancelled_.load(); }
    // Readable once cancelled; -1 when no pipe could be made.
    int Fd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
    std::atomic<bool> cancelled_{false};
};

}  // namespace platform
