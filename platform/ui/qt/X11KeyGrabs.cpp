/*
 * Grabs single keys on the root window of an X server and reports presses by id. ForApplication
 * builds the object on Qt's own connection and installs it as a native event filter, or returns
 * null where there is no X connection. Grab turns a keysym into a keycode and stores it under the
 * id; the filter then compares incoming key events with the stored codes. Releasing a key ends
 * with a round trip to the server.
 */
#include "platform/ui/qt/X11KeyGrabs.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

namespace {

// NumLock is the second modifier on every common keyboard map.
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The locks covered by the grab variants; the filter must disregard the same ones, or a press with
// NumLock on would be grabbed but not reported.
constexpr uint16_t kIgnoredState = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

} // namespace

std::unique_ptr<X11KeyGrabs> X11KeyGrabs::ForApplication(Handler handler)
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = app ? app->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return nullptr;
    std::unique_ptr<X11KeyGrabs> grabs(new X11KeyGrabs(connection, screens.data->root, std::move(handler)));
    QCoreApplication::instance()->installNativeEventFilter(grabs.get());
    return grabs;
}

X11KeyGrabs::X11KeyGrabs(xcb_connection_t* connection, uint32_t root, Handler handler)
    : connection_(connection), root_(root), handler_(std::move(handler))
{
}

X11KeyGrabs::~X11KeyGrabs()
{
    // The application object may already be gone when this runs.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const auto& [id, code] : grabs_)
        UngrabCode(code);
    Sync();
}

uint32_t X11KeyGrabs::KeySymOf(int vk)
{
    if (vk >= 0x70 && vk <= 0x87)
        return 0xFFBE + uint32_t(vk - 0x70); // F1..F24
    if (vk >= '0' && vk <= '9')
        return uint32_t(vk);
    // Keyboard maps list letters in lower case in the unshifted column, so 'A' (0x41) becomes
    // 0x61.
    if (vk >= 'A' && vk <= 'Z')
        return uint32_t(vk - 'A' + 'a');
    if (vk >= 0x60 && vk <= 0x69)
        return 0xFFB0 + uint32_t(vk - 0x60); // keypad digits
    switch (vk) {
    case 0x08: return 0xFF08; // BackSpace
    case 0x09: return 0xFF09; // Tab
    case 0x0D: return 0xFF0D; // Return
    case 0x13: return 0xFF13; // Pause
    case 0x1B: return 0xFF1B; // Escape
    case 0x20: return 0x0020; // space
    case 0x21: return 0xFF55; // Prior
    case 0x22: return 0xFF56; // Next
    case 0x23: return 0xFF57; // End
    case 0x24: return 0xFF50; // Home
    case 0x25: return 0xFF51; // Left
    case 0x26: return 0xFF52; // Up
    case 0x27: return 0xFF53; // Right
    case 0x28: return 0xFF54; // Down
    case 0x2D: return 0xFF63; // Insert
    case 0x2E: return 0xFFFF; // Delete
    default: return 0;
    }
}

uint8_t X11KeyGrabs::KeyCodeOf(xcb_connection_t* connection, uint32_t keySym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Both ends count: keycodes 8 to 255 make 248 rows.
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr);
    if (!reply)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    uint8_t found = 0;
    // The table holds perCode keysyms for each keycode, and the first two columns are the plain
    // and shifted ones. The second is needed because keypad digits usually sit there, behind the
    // navigation keys. With 7 columns, row 2 is read at 14 and 15, and a first keycode of 8 makes
    // it keycode 10.
    for (int code = 0; code < count && !found; ++code)
        for (int column = 0; column < perCode && column < 2; ++column)
            if (syms[code * perCode + column] == keySym) {
                found = uint8_t(first + code);
                break;
            }
    std::free(reply);
    return found;
}

bool X11KeyGrabs::Grab(int id, uint32_t keySym)
{
    // A zero keysym is not looked up, as unused places in the keyboard table also hold zero and
    // would match.
    const uint8_t code = keySym ? KeyCodeOf(connection_, keySym) : 0;
    if (!code || grabs_.count(id))
        return false;
    bool held = true;
    // An X grab matches one exact modifier state, so each lock combination needs its own. The
    // requests are all sent before the first check, which spares a round trip for each.
    xcb_void_cookie_t cookies[std::size(kLockVariants)];
    for (std::size_t i = 0; i < std::size(kLockVariants); ++i)
        cookies[i] = xcb_grab_key_checked(connection_, 1, root_, kLockVariants[i], code, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC);
    // Every cookie is checked even after a failure, so that each error is collected here and
    // freed.
    for (xcb_void_cookie_t cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            held = false;
            std::free(error);
        }
    if (!held) {
        // Only the variants granted are ours, but releasing all is harmless.
        UngrabCode(code);
        xcb_flush(connection_);
        return false;
    }
    grabs_[id] = code;
    return true;
}

void X11KeyGrabs::Ungrab(int id)
{
    const auto it = grabs_.find(id);
    if (it == grabs_.end())
        return;
    UngrabCode(it->second);
    grabs_.erase(it);
    Sync();
}

void X11KeyGrabs::Sync()
{
    // A round trip: once it returns the server has let the keys go, so another
    // program can take them at once.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void X11KeyGrabs::UngrabCode(uint8_t code)
{
    for (uint16_t modifiers : kLockVariants)
        xcb_ungrab_key(connection_, code, root_, modifiers);
}

bool X11KeyGrabs::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || grabs_.empty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; it is masked off to leave the event type.
    const uint8_t type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // The low eight bits are the modifiers, the higher ones mouse buttons. NumLock alone (0x10)
    // leaves 0 and passes; Control with NumLock (0x14) leaves 0x04 and is not ours.
    if ((key->state & 0xFF & ~kIgnoredState) != 0)
        return false;
    for (const auto& [id, code] : grabs_)
        if (code == key->detail) {
            // Releases of a held key are swallowed too, but without calling the handler, so Qt
            // does not see half a keystroke.
            if (type == XCB_KEY_PRESS && handler_) {
                // Copied because the handler may ungrab this id and so destroy the entry it refers
                // to.
                const int fired = id;
                handler_(fired);
            }
            return true;
        }
    return false;
}

}  // namespace platform
