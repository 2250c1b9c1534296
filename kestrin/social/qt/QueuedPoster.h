#pragma once
// Runs posted calls on the thread of a Qt object, after the current event;
// calls still queued when the object goes are dropped.
#include <QObject>

#include "platform/ui/UiPoster.h"

class QueuedPoster : public UiPoster {
public:
    explicit QueuedPoster(QObject* context) : context_(context) {}
    bool Post(std::function<void()> call) override;

private:
    QObject* context_;
};
