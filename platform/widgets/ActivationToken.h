#pragma once

#include <QByteArray>

class FramedWindow;

// The token a start was given by whatever launched it, which lets a program take the focus
// where the desktop prevents focus stealing: Wayland's XDG_ACTIVATION_TOKEN, X11's startup
// notification id (DESKTOP_STARTUP_ID). A second start hands its token to the running
// program, which activates its window with it.
//
// Carried as one line of printable ASCII: "wayland=<token> x11=<id>", either field left out
// when the start had none; a value that isn't printable ASCII without spaces is left out too.
namespace ActivationToken {

// Reads the environment without changing it: the first start's own window still takes its
// token as Qt takes it. To be called before the application object, whose X11 plugin takes
// the startup id out of the environment.
QByteArray fromEnvironment();

// The field's value in a token line, empty when it has none.
QByteArray field(const QByteArray &token, const QByteArray &name);

// Brings the window to the front with the second start's token: on Wayland the compositor
// lets the window take the focus; on X11 the launcher's start feedback ends and the window
// manager is asked with the time of the user's launch.
void activate(FramedWindow &window, const QByteArray &token);

} // namespace ActivationToken
