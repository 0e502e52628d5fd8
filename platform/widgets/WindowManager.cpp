#include "platform/widgets/WindowManager.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

template<typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The window an EWMH window manager names on the root window, and on itself, while it runs.
xcb_window_t checkWindowOf(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t check)
{
    const ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1),
            nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

bool x11WindowManagerRuns(xcb_connection_t *connection)
{
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    const ReplyPointer<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    const xcb_window_t check = checkWindowOf(connection, screen->root, atom->atom);
    // A window manager that has ended may leave the root's property behind.
    return check != XCB_WINDOW_NONE && checkWindowOf(connection, check, atom->atom) == check;
}

} // namespace
#endif

bool windowManagerRuns()
{
#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
    // The offscreen platform answers for itself, though it may offer an X11 interface too.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        x11 && x11->connection())
        return x11WindowManagerRuns(x11->connection());
#endif
    return true;
}
