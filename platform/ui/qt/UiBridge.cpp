#include "platform/ui/qt/UiBridge.h"

#include <QMetaObject>
#include <QThread>

namespace platform {

namespace {
struct PendingCall {
    bool started = false;
    bool finished = false;
};
} // namespace

UiBridge::UiBridge(QObject* context) : context_(context), state_(std::make_shared<State>()) {}

UiBridge::~UiBridge()
{
    BeginShutdown();
}

bool UiBridge::Call(const std::function<void()>& call)
{
    if (QThread::currentThread() == context_->thread()) {
        if (ShuttingDown())
            return false;
        call();
        return true;
    }
    auto pending = std::make_shared<PendingCall>();
    // Checked under the lock the queued call takes first, so what this thread
    // wrote before is ordered before the UI thread's use even for a race
    // detector that cannot see Qt's own queue lock.
    if (ShuttingDown())
        return false;
    auto state = state_;
    auto queued = [state, pending, call]() {
        {
            std::lock_guard lock(state->mutex);
            if (state->shutdown)
                return;
            pending->started = true;
        }
        call();
        std::lock_guard lock(state->mutex);
        pending->finished = true;
        state->done.notify_all();
    };
    if (!QMetaObject::invokeMethod(context_, queued, Qt::QueuedConnection))
        return false;
    std::unique_lock lock(state->mutex);
    // A call that has begun is waited for: it may use the caller's data.
    state->done.wait(lock, [&] { return pending->finished || (state->shutdown && !pending->started); });
    return pending->finished;
}

void UiBridge::BeginShutdown()
{
    std::lock_guard lock(state_->mutex);
    state_->shutdown = true;
    state_->done.notify_all();
}

bool UiBridge::ShuttingDown() const
{
    std::lock_guard lock(state_->mutex);
    return state_->shutdown;
}

}  // namespace platform
