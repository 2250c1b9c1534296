#pragma once
// What the walk and the map views need of the main window: the output
// pane, the window timers, the client area the map window covers and the
// game view inside it.
#include <string>

class QWidget;
namespace platform { class TimerSet; }

namespace kestrin {
using namespace ::platform;

class WalkWindow {
public:
    virtual ~WalkWindow() = default;
    virtual void PrintLine(const std::string& gbk) = 0;
    virtual TimerSet& Timers() const = 0;
    virtual QWidget* ClientArea() const = 0;
    // null when the view could not be made.
    virtual QWidget* GameView() const = 0;
};

}  // namespace kestrin
