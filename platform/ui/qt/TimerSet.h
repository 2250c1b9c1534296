#pragma once
// Window timers by id: one QTimer per id, all on the owner's thread.
// Starting an id that runs restarts it with the new period.
#include <QObject>

#include <functional>
#include <map>

class QTimer;

namespace platform {

class TimerSet : public QObject {
public:
    using Handler = std::function<void(int id)>;

    explicit TimerSet(Handler handler, QObject* parent = nullptr);
    ~TimerSet() override;

    void Start(int id, int periodMs);
    void Kill(int id);
    void KillAll();

    bool IsActive(int id) const;
    // The period of a running timer, -1 when it does not run.
    int Interval(int id) const;

private:
    Handler handler_;
    std::map<int, QTimer*> timers_;
};

}  // namespace platform
