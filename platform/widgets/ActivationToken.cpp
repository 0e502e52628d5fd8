#include "platform/widgets/ActivationToken.h"

#include "platform/widgets/FramedWindow.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace {

bool isPlainValue(const QByteArray &value)
{
    if (value.isEmpty() || value.size() > 512)
        return false;
    for (const char c : value) {
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}

#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The launcher's time of the user's action, written at the end of the id as "_TIME<n>".
xcb_timestamp_t launchTime(const QByteArray &startupId)
{
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return XCB_CURRENT_TIME;
    bool ok = false;
    const qulonglong time = startupId.mid(at + 5).toULongLong(&ok);
    return ok && time <= 0xffffffffu ? xcb_timestamp_t(time) : xcb_timestamp_t(XCB_CURRENT_TIME);
}

// The startup notification protocol: a message in pieces of 20 bytes to the root window,
// the first piece of type _NET_STARTUP_INFO_BEGIN.
void sendStartupMessage(xcb_connection_t *connection, xcb_window_t root, const QByteArray &text)
{
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    const QByteArray bytes = text + '\0';
    for (qsizetype sent = 0; sent < bytes.size(); sent += 20) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = root;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, bytes.constData() + sent,
                    size_t(std::min<qsizetype>(20, bytes.size() - sent)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
    }
}

// Qt asks the window manager with the time of the program's last event, which a program in
// the background has from long ago; a window manager that prevents focus stealing then only
// marks the window. The launch's own time is the user's request.
void activateOnX11(QWindow *window, const QByteArray &startupId)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    sendStartupMessage(connection, screen->root, "remove: ID=" + startupId);
    const xcb_atom_t activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
    if (activeWindow != XCB_ATOM_NONE) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window->winId());
        event.type = activeWindow;
        event.data.data32[0] = 1; // asked by an application
        event.data.data32[1] = launchTime(startupId);
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(connection);
}

#endif

} // namespace

namespace ActivationToken {

QByteArray fromEnvironment()
{
    QByteArrayList fields;
    if (const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN"); isPlainValue(wayland))
        fields.append("wayland=" + wayland);
    if (const QByteArray x11 = qgetenv("DESKTOP_STARTUP_ID"); isPlainValue(x11))
        fields.append("x11=" + x11);
    return fields.join(' ');
}

QByteArray field(const QByteArray &token, const QByteArray &name)
{
    const QByteArray prefix = name + '=';
    for (const QByteArray &part : token.split(' ')) {
        if (part.startsWith(prefix) && isPlainValue(part.mid(prefix.size())))
            return part.mid(prefix.size());
    }
    return {};
}

void activate(FramedWindow &window, const QByteArray &token)
{
    const QString platform = QGuiApplication::platformName();
    const QByteArray wayland = field(token, "wayland");
    // Qt's Wayland plugin activates with the token it finds in the environment, and takes it
    // out once used.
    if (platform == QLatin1String("wayland") && !wayland.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", wayland);
    window.bringToFront();
#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
    const QByteArray x11 = field(token, "x11");
    if (platform == QLatin1String("xcb") && !x11.isEmpty())
        activateOnX11(window.windowHandle(), x11);
#endif
}

} // namespace ActivationToken
