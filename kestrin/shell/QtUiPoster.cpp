/*
 * Queues calls for the context's thread, testing one shared flag when posting and again when
 * running.
 */
#include "kestrin/shell/QtUiPoster.h"

#include <QMetaObject>

QtUiPoster::QtUiPoster(QObject* context) : context_(context), open_(std::make_shared<std::atomic<bool>>(true)) {}

QtUiPoster::~QtUiPoster()
{
    Shutdown();
}

bool QtUiPoster::Post(std::function<void()> call)
{
    if (!*open_)
        return false;
    // The queued call shares ownership of the flag, so it can still read it after the poster is
    // destroyed.
    auto open = open_;
    return QMetaObject::invokeMethod(
        context_,
        [open, call = std::move(call)] {
            if (*open)
                call();
        },
        Qt::QueuedConnection);
}

void QtUiPoster::Shutdown()
{
    *open_ = false;
}
