"""A second start on GNOME's compositor, natively through Qt's Wayland plugin: a Wayland program
may take the focus only with an activation token the compositor gave to the program the user
works in. Another program (activation_token_client, built beside the tests) holds the keyboard
and asks the compositor for a token; the second start is given it in XDG_ACTIVATION_TOKEN, as a
launcher does, and hands it to the running program.

mutter runs headless, with no screen and no input device; a remote-desktop session gives it a
virtual keyboard, without which no window has the keyboard and no token is valid. Whether a
window is active is what the compositor told each program: the other program prints it, and Qt
reports Pennroy's on the accessibility bus."""

import os
import subprocess
import tempfile
import threading
import time

import pyatspi
from gi.repository import Gio, GLib

from harness import WAIT, ProgramTest, wait_until, window_manager

SOCKET = "pennroy-e2e-mutter"
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
# evdev's left Shift: a key that types nothing.
KEY_LEFTSHIFT = 42
TOKEN_CLIENT = os.environ.get("PENNROY_ACTIVATION_TOKEN_CLIENT", "")


class Mutter:
    """GNOME's compositor with one virtual monitor and a virtual keyboard."""

    def __init__(self, runtime):
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.socket = os.path.join(runtime, SOCKET)
        self.log = open(os.path.join(runtime, "mutter.log"), "w+")
        self.process = subprocess.Popen(
            ["mutter", "--wayland", "--headless", "--no-x11", "--virtual-monitor", "1024x768",
             "--wayland-display=" + SOCKET], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: os.path.exists(self.socket) or self.process.poll() is not None,
                   what="mutter's socket")
        if self.process.poll() is not None:
            raise AssertionError("mutter ended: " + read_all(self.log))
        # The session lasts as long as this connection to the bus.
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        wait_until(lambda: self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "NameHasOwner",
                                     GLib.Variant("(s)", (REMOTE_DESKTOP,)))[0],
                   what="mutter's remote desktop")
        session = self.call(REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop", REMOTE_DESKTOP,
                            "CreateSession")[0]
        self.call(REMOTE_DESKTOP, session, REMOTE_DESKTOP + ".Session", "Start")
        # The seat offers a keyboard once the virtual one has typed.
        for pressed in (True, False):
            self.call(REMOTE_DESKTOP, session, REMOTE_DESKTOP + ".Session",
                      "NotifyKeyboardKeycode", GLib.Variant("(ub)", (KEY_LEFTSHIFT, pressed)))

    def call(self, name, path, interface, method, args=None):
        return self.bus.call_sync(name, path, interface, method, args, None,
                                  Gio.DBusCallFlags.NONE, int(WAIT * 1000), None).unpack()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=WAIT)
        self.log.close()


class TokenClient:
    """The program the user works in: a window of its own that prints each change of its
    state and, once it has the keyboard, a token."""

    def __init__(self, env):
        self.process = subprocess.Popen([TOKEN_CLIENT], env=env, stdout=subprocess.PIPE,
                                        text=True)
        self.lines = []
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def last(self, *words):
        return next((line for line in reversed(self.lines) if line in words), None)

    def active(self):
        return self.last("active", "inactive") == "active" and self.last(
            "keyboard enter", "keyboard leave") == "keyboard enter"

    def inactive(self):
        return self.last("active", "inactive") == "inactive" and self.last(
            "keyboard enter", "keyboard leave") == "keyboard leave"

    def token(self):
        return next((line.split(" ", 1)[1] for line in self.lines if line.startswith("token ")),
                    None)

    def stop(self):
        self.process.kill()
        self.process.wait(timeout=WAIT)


def read_all(f):
    f.flush()
    f.seek(0)
    return f.read()


class ActivationOnMutterWayland(ProgramTest):
    def setUp(self):
        super().setUp()
        self.assertEqual(window_manager(), "", "a window manager runs on the display")
        self.assertTrue(os.path.exists(TOKEN_CLIENT), "PENNROY_ACTIVATION_TOKEN_CLIENT not set")
        runtime = tempfile.TemporaryDirectory(prefix="pennroy-e2e-mutter-")
        self.addCleanup(runtime.cleanup)
        os.chmod(runtime.name, 0o700)
        self.mutter = Mutter(runtime.name)
        self.addCleanup(self.mutter.stop)
        p = self.program
        p.extra_env = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": self.mutter.socket,
                       "DISPLAY": ""}
        p.start()
        # Ended before the compositor, which it would otherwise report gone.
        self.addCleanup(lambda: p.running() and p.process.kill())
        wait_until(self.pennroy_active, what="Pennroy's new window active")

        # The user turns to another program, which takes the keyboard.
        self.other = TokenClient(dict(os.environ, XDG_RUNTIME_DIR=runtime.name,
                                      WAYLAND_DISPLAY=SOCKET))
        self.addCleanup(self.other.stop)
        wait_until(lambda: self.other.active() and self.other.token(),
                   what="the other program active, with a token")
        wait_until(lambda: not self.pennroy_active(), what="Pennroy's window inactive")

    def pennroy_active(self):
        return self.program.main_window().getState().contains(pyatspi.STATE_ACTIVE)

    def second_start(self, token):
        code, printed, took = self.program.start_again(XDG_ACTIVATION_TOKEN=token)
        self.assertEqual(code, 0)
        self.assertEqual(printed, b"", "the second start spoke")
        self.assertLess(took, 2.0)

    def test_second_start_takes_the_focus_with_the_token_only(self):
        # Without a token the compositor keeps the focus where the user is.
        self.second_start(None)
        time.sleep(1.0)
        self.assertTrue(self.other.active(), self.other.lines)
        self.assertFalse(self.pennroy_active())

        self.second_start(self.other.token())
        wait_until(lambda: self.other.inactive() and self.pennroy_active(),
                   what="Pennroy's window active, the other program's not")
        self.assertTrue(self.program.running())
