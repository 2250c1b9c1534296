#include "platform/ui/qt/TimerSet.h"

#include <QTimer>

namespace platform {

TimerSet::TimerSet(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

TimerSet::~TimerSet() = default;

void TimerSet::Start(int id, int periodMs)
{
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        // A coarse timer may fire up to 5% early; window timers keep their time.
        timer->setTimerType(Qt::PreciseTimer);
        // Window timers repeat until killed; one-shot users kill them first.
        QObject::connect(timer, &QTimer::timeout, this, [this, id] {
            if (handler_)
                handler_(id);
        });
    }
    timer->start(periodMs < 0 ? 0 : periodMs);
}

void TimerSet::Kill(int id)
{
    auto it = timers_.find(id);
    if (it != timers_.end())
        it->second->stop();
}

void TimerSet::KillAll()
{
    for (auto& entry : timers_)
        entry.second->stop();
}

bool TimerSet::IsActive(int id) const
{
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

int TimerSet::Interval(int id) const
{
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive() ? it->second->interval() : -1;
}

}  // namespace platform
