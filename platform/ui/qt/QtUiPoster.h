#pragma once
// Posts calls from any thread onto the Qt event loop of a context object,
// as a message posted to the main window; after Shutdown nothing more runs.
#include "platform/ui/UiPoster.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>

namespace platform {

class QtUiPoster : public UiPoster {
public:
    explicit QtUiPoster(QObject* context);
    ~QtUiPoster() override;
    bool Post(std::function<void()> call) override;
    void Shutdown();

private:
    struct State {
        std::atomic<bool> open{true};
        // Taken by the poster after its writes and by the call before it
        // runs: the hand-over in Qt's own queue, made visible to the race
        // detector, which does not see inside Qt.
        std::mutex handOver;
    };
    QObject* context_;
    std::shared_ptr<State> state_;
};

}  // namespace platform
