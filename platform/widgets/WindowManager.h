#pragma once

// Whether something answers the windows' requests to the window system: a window manager on
// X11 (maximise, minimise and restore are only asked for there, and answered in its own time),
// a compositor on Wayland, the offscreen platform itself. False on a bare X server, where no
// such request is ever answered.
bool windowManagerRuns();

class QWindow;

// Asks an X11 window manager for its keyboard move (or size) of the window: it then takes the
// keys until the user ends it. False where none runs or it offers none, and on any other
// window system.
bool startWindowManagerKeyboardMoveSize(QWindow *window, bool size);
