#pragma once
// Hot keys by id, each a Windows virtual-key code without modifiers. On an
// X server they are desktop-wide key grabs; elsewhere (offscreen, Wayland)
// they are application-wide: the key is taken before any widget sees it,
// while any window of the program has the focus. A key that another id
// (or, on X, another program) already holds, or a code with no key here, is
// refused.
#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QEvent;
class QWidget;

namespace platform {

class X11KeyGrabs;

class HotKeySet : public QObject {
public:
    using Handler = std::function<void(int id)>;

    HotKeySet(QWidget* owner, Handler handler);
    ~HotKeySet() override;

    bool Register(int id, int virtualKey);
    // Failures are ignored, as for a key that was never registered.
    void Unregister(int id);
    void UnregisterAll();
    bool IsRegistered(int id) const { return keys_.count(id) != 0; }

    // The Qt key of a virtual-key code, 0 when there is none.
    static int QtKeyOf(int virtualKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
    std::map<int, int> keys_; // id -> Qt key with its keypad flag
    std::unique_ptr<X11KeyGrabs> x11_; // null without an X server
};

}  // namespace platform
