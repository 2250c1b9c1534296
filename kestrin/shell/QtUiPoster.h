#pragma once
// Posts calls from any thread onto the Qt event loop of a context object,
// as a message posted to the main window; after Shutdown nothing more runs.
#include "platform/ui/UiPoster.h"

#include <QObject>

#include <atomic>
#include <memory>

class QtUiPoster : public UiPoster {
public:
    explicit QtUiPoster(QObject* context);
    ~QtUiPoster() override;
    bool Post(std::function<void()> call) override;
    void Shutdown();

private:
    QObject* context_;
    std::shared_ptr<std::atomic<bool>> open_;
};
