/*
 * Answers two questions on X11 through xcb: whether an EWMH window manager is running, and whether
 * it will start a keyboard move or resize of a window. On other platforms, or in builds without
 * xcb, windowManagerRuns answers true and the keyboard request answers false. The helpers intern
 * atoms and read properties of the first screen's root window. The manager counts as running only
 * when its check window names itself. A move or resize is sent only if the manager lists
 * _NET_WM_MOVERESIZE among its supported hints.
 */
#include "platform/widgets/WindowManager.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb hands back replies allocated with malloc for the caller to free, so this pointer frees them
// on every return path.
template<typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The window an EWMH window manager names on the root window, and on itself, while it runs.
xcb_window_t checkWindowOf(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t check)
{
    const ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1),
            nullptr),
        &std::free);
    // A missing property, one of the wrong type, or one whose value is not exactly one 32-bit
    // window (4 bytes) gives none. The value is read only after this check.
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name, bool onlyIfExists)
{
    // With onlyIfExists true, a name that no client has interned yet comes back as none instead of
    // being created. A failed request also gives none.
    const ReplyPointer<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, onlyIfExists, uint16_t(strlen(name)), name),
            nullptr),
        &std::free);
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t *connection)
{
    // Only the first screen of the setup is looked at.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool x11WindowManagerRuns(xcb_connection_t *connection)
{
    const xcb_atom_t atom = atomNamed(connection, "_NET_SUPPORTING_WM_CHECK", true);
    const xcb_window_t root = rootOf(connection);
    if (atom == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return false;
    // The root names a check window, and that window must name itself in the same property.
    const xcb_window_t check = checkWindowOf(connection, root, atom);
    // A window manager that has ended may leave the root's property behind.
    return check != XCB_WINDOW_NONE && checkWindowOf(connection, check, atom) == check;
}

// Whether the window manager lists the hint among those it supports (_NET_SUPPORTED).
bool supported(xcb_connection_t *connection, xcb_atom_t hint)
{
    const xcb_atom_t list = atomNamed(connection, "_NET_SUPPORTED", true);
    if (list == XCB_ATOM_NONE)
        return false;
    // The length argument counts 32-bit units, so at most 4096 atoms of the list are read.
    const ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, rootOf(connection), list, XCB_ATOM_ATOM, 0, 4096),
            nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_ATOM)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 64 bytes, for example, hold 16 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + count, hint) != atoms + count;
}

bool x11KeyboardMoveSize(xcb_connection_t *connection, QWindow *window, bool size)
{
    // The keyboard variants of _NET_WM_MOVERESIZE's direction.
    constexpr uint32_t SizeKeyboard = 9;
    constexpr uint32_t MoveKeyboard = 10;
    // The request comes from the user's own action.
    constexpr uint32_t SourceApplication = 1;
    // Interned even if absent, because the atom is both the message type and the entry looked for
    // in the supported list.
    const xcb_atom_t moveResize = atomNamed(connection, "_NET_WM_MOVERESIZE", false);
    if (!x11WindowManagerRuns(connection) || !supported(connection, moveResize))
        return false;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = moveResize;
    // Qt's geometry is in device-independent pixels while X takes physical ones. A centre of (400,
    // 300) at ratio 2 becomes (800, 600).
    const QPoint at = window->geometry().center() * window->devicePixelRatio();
    message.data.data32[0] = uint32_t(at.x());
    message.data.data32[1] = uint32_t(at.y());
    message.data.data32[2] = size ? SizeKeyboard : MoveKeyboard;
    message.data.data32[3] = 0;
    message.data.data32[4] = SourceApplication;
    // The window manager grabs the keyboard and the pointer itself; none of ours may stand in
    // its way.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    // Client messages meant for the window manager go to the root window with these two masks.
    xcb_send_event(connection, 0, rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Flushed so the request leaves at once rather than on Qt's next flush.
    xcb_flush(connection);
    return true;
}

} // namespace
#endif

bool windowManagerRuns()
{
#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
    // The offscreen platform answers for itself, though it may offer an X11 interface too.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    // With no connection, the answer stays true.
    if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        x11 && x11->connection())
        return x11WindowManagerRuns(x11->connection());
#endif
    return true;
}

bool startWindowManagerKeyboardMoveSize(QWindow *window, bool size)
{
#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
    // A null window, another platform or a missing connection all give false.
    if (window && qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            x11 && x11->connection())
            return x11KeyboardMoveSize(x11->connection(), window, size);
    }
#else
    Q_UNUSED(window);
    Q_UNUSED(size);
#endif
    return false;
}
