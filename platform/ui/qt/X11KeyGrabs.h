#pragma once
// Desktop-wide keys on an X server: passive grabs of a key on the root
// window, with every NumLock/CapsLock state, caught in Qt's native event
// filter before Qt turns them into key events.
#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

struct xcb_connection_t;

namespace platform {

class X11KeyGrabs : public QAbstractNativeEventFilter {
public:
    using Handler = std::function<void(int id)>;

    // Null when the application does not run on an X server.
    static std::unique_ptr<X11KeyGrabs> ForApplication(Handler handler);
    ~X11KeyGrabs() override;

    // False when the key has no key code here or another client holds it.
    bool Grab(int id, uint32_t keySym);
    void Ungrab(int id);

    // The X key symbol of a virtual-key code, 0 when there is none.
    static uint32_t KeySymOf(int virtualKey);
    // The first key code that types the symbol unshifted or shifted; 0 when none does.
    static uint8_t KeyCodeOf(xcb_connection_t* connection, uint32_t keySym);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11KeyGrabs(xcb_connection_t* connection, uint32_t root, Handler handler);
    void UngrabCode(uint8_t keyCode);
    // Waits until the server has handled every request sent so far.
    void Sync();

    xcb_connection_t* connection_;
    uint32_t root_;
    Handler handler_;
    std::map<int, uint8_t> grabs_; // id -> key code
};

}  // namespace platform
