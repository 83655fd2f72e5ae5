/*
 * Adds _NET_WM_STATE_SKIP_TASKBAR to a window's _NET_WM_STATE property through Qt's X11
 * connection. It interns both atoms first, then reads the current property so the atom is not
 * appended twice, and only then appends the one atom and flushes the request.
 */
#include "platform/TaskbarHint.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    // only_if_exists is 0, so the atom is created if the server lacks it; a failed request gives
    // no reply and yields XCB_ATOM_NONE.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool carriesAtom(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                 xcb_atom_t atom) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // A missing property, or one in another format, counts as not carrying the atom.
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The length comes in bytes, so 12 bytes are 3 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, atom) != atoms + count;
}
} // namespace

void KeepOutOfTaskbar(QWidget *window) {
    // Other platforms have no such property, so the call does nothing there.
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    // Without either atom there is nothing to set.
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;
    // Qt merges its own states into what the window carries when it maps the window, so
    // the hint survives the show that follows.
    const auto id = static_cast<xcb_window_t>(window->window()->winId());
    // An entry that is already there is left alone, so repeated shows never add it twice.
    if (carriesAtom(connection, id, state, skipTaskbar))
        return;
    // Appending one 32-bit atom keeps the window's other states.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                        &skipTaskbar);
    // Sends the request now instead of at Qt's next flush.
    xcb_flush(connection);
}
