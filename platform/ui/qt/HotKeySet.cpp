/*
 * Turns key presses into handler calls by id, from one of two sources chosen in the constructor: X
 * key grabs, or an event filter on the application when no grabs can be had. In both cases the map
 * of held keys decides whether an id or key is free, and the filter also matches events against
 * it.
 */
#include "platform/ui/qt/HotKeySet.h"

#include "platform/ui/qt/X11KeyGrabs.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

HotKeySet::HotKeySet(QWidget* owner, Handler handler) : QObject(owner), handler_(std::move(handler))
{
    x11_ = X11KeyGrabs::ForApplication([this](int id) {
        if (handler_)
            handler_(id);
    });
    if (!x11_)
        QCoreApplication::instance()->installEventFilter(this);
}

HotKeySet::~HotKeySet()
{
    UnregisterAll();
}

int HotKeySet::QtKeyOf(int vk)
{
    // The function keys are consecutive in both numberings: 0x74 is 4 past 0x70 and gives Key_F1 +
    // 4, which is F5.
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    // The keypad flag keeps these apart from the top row: 0x63 gives Key_3 with the flag, '3'
    // gives plain Key_3.
    if (vk >= 0x60 && vk <= 0x69)
        return int(Qt::KeypadModifier) | (Qt::Key_0 + (vk - 0x60));
    switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x13: return Qt::Key_Pause;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    default: return 0;
    }
}

bool HotKeySet::Register(int id, int virtualKey)
{
    const int key = QtKeyOf(virtualKey);
    if (key == 0 || keys_.count(id))
        return false;
    for (const auto& [other, held] : keys_)
        if (held == key)
            return false;
    // The grab comes before the entry in the map, so a refused key leaves nothing behind and the
    // id stays free.
    if (x11_ && !x11_->Grab(id, X11KeyGrabs::KeySymOf(virtualKey)))
        return false;
    keys_[id] = key;
    return true;
}

void HotKeySet::Unregister(int id)
{
    if (x11_)
        x11_->Ungrab(id);
    keys_.erase(id);
}

void HotKeySet::UnregisterAll()
{
    while (!keys_.empty())
        Unregister(keys_.begin()->first);
}

bool HotKeySet::eventFilter(QObject* watched, QEvent* event)
{
    if (keys_.empty() || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = keyEvent->modifiers();
    if ((mods & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Only digits keep the keypad flag, to match QtKeyOf; an arrow pressed on the keypad therefore
    // counts as the plain arrow key.
    const int key = keyEvent->key() | ((mods & Qt::KeypadModifier) && keyEvent->key() >= Qt::Key_0 &&
                                               keyEvent->key() <= Qt::Key_9
                                           ? int(Qt::KeypadModifier)
                                           : 0);
    for (const auto& [id, held] : keys_)
        if (held == key) {
            // Accepting a ShortcutOverride stops Qt from running a shortcut on the same key; the
            // handler waits for the KeyPress that follows.
            event->accept();
            if (event->type() == QEvent::KeyPress && !keyEvent->isAutoRepeat() && handler_) {
                // The id is copied because the handler may unregister it, which destroys the map
                // entry; the loop is left right after the call for the same reason.
                const int fired = id;
                handler_(fired);
            }
            return true;
        }
    return false;
}

}  // namespace platform
