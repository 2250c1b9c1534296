#pragma once
// Blocking calls from any thread onto the UI thread, standing in for a sent
// window message: the caller waits until the call has run. On the UI thread
// the call runs at once. Once shutdown has begun no call runs and every
// waiting caller returns at once, so no thread hangs on a closing window.
#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class UiBridge {
public:
    // The context object lives on the UI thread.
    explicit UiBridge(QObject* context);
    ~UiBridge();
    UiBridge(const UiBridge&) = delete;
    UiBridge& operator=(const UiBridge&) = delete;

    // True when the call ran; false once shutdown has begun.
    bool Call(const std::function<void()>& call);
    void BeginShutdown();
    bool ShuttingDown() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool shutdown = false;
    };

    QObject* context_;
    // Shared with queued calls, which may run after the bridge has gone.
    std::shared_ptr<State> state_;
};

}  // namespace platform
