/*
 * Hands calls to the context object's event loop and checks the open flag both when posting and
 * when running.
 */
#include "platform/ui/qt/QtUiPoster.h"

#include <QMetaObject>

namespace platform {

QtUiPoster::QtUiPoster(QObject* context) : context_(context), state_(std::make_shared<State>()) {}

QtUiPoster::~QtUiPoster()
{
    Shutdown();
}

bool QtUiPoster::Post(std::function<void()> call)
{
    if (!state_->open)
        return false;
    { std::lock_guard<std::mutex> lock(state_->handOver); }
    // The queued call shares the state, so it can still read the flag after the poster is
    // destroyed.
    auto state = state_;
    return QMetaObject::invokeMethod(
        context_,
        [state, call = std::move(call)] {
            { std::lock_guard<std::mutex> lock(state->handOver); }
            if (state->open)
                call();
        },
        Qt::QueuedConnection);
}

void QtUiPoster::Shutdown()
{
    state_->open = false;
}

}  // namespace platform
