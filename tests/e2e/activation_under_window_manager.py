"""A second start while the user works in another program: a launcher starts Pennroy with a
startup notification id that ends in the X server time of the user's click on it
("..._TIME<time>"). The second start hands the id to the running program, which asks the window
manager for the focus with that time.

GNOME's window manager prevents focus stealing: a request older than the user's last key in
another window only marks the window as demanding attention. The program's own time is older
than that key (it last heard from the X server when it lost the focus), so without the id, or
with an id from before the key, the window stays behind; with the launch's id it comes up.
openbox grants any activation request of a window standing on its own, so there only the raise
with the id is checked."""

import os
import subprocess
import time

from harness import (WAIT, ProgramTest, XWindow, command_output, stacking, wait_until,
                     window_manager, xdotool)

# Another program, as most are: GTK tells the window manager the time of each key typed in it.
OTHER_PROGRAM = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
window = Gtk.Window(title="other")
window.set_default_size(1000, 800)
window.add(Gtk.Entry())
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""

# The X server's time now, as a launcher reads it: the time the server stamps on the
# notification of a property change on a window of its own.
SERVER_TIME = """
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, Gtk
window = Gtk.Window()
window.realize()
print(GdkX11.x11_get_server_time(window.get_window()))
"""

# The helpers run with Debian's Python, which has GTK's bindings, and off the accessibility bus.
HELPER_ENV = dict(os.environ, NO_AT_BRIDGE="1")


def server_time():
    return int(subprocess.run(["/usr/bin/python3", "-c", SERVER_TIME], capture_output=True,
                              text=True, check=True, timeout=WAIT, env=HELPER_ENV).stdout)


def active_window():
    out = command_output("xprop", "-root", "_NET_ACTIVE_WINDOW")
    return int(out.split("#")[1].split(",")[0], 16) if "#" in out else None


class ActivationUnderWindowManager(ProgramTest):
    def setUp(self):
        super().setUp()
        self.wm = window_manager()
        self.assertIn(self.wm, ("Openbox", "Mutter"))
        p = self.program
        p.start()
        self.main = p.x_window("Pennroy").xid
        wait_until(lambda: active_window() == self.main, what="the new window active")
        other = subprocess.Popen(["/usr/bin/python3", "-c", OTHER_PROGRAM], env=HELPER_ENV)
        self.addCleanup(other.kill)
        self.other = int(wait_until(lambda: command_output(
            "xdotool", "search", "--onlyvisible", "--name", "^other$").split(),
            what="the other program's window")[0])

    def work_in_other_program(self):
        """The user clicks into the other program's window where Pennroy's doesn't cover it,
        and types there."""
        left, top, width, height = XWindow(self.other).geometry()
        x, y = left + width - 20, top + height - 20
        m_left, m_top, m_width, m_height = XWindow(self.main).geometry()
        self.assertFalse(m_left <= x < m_left + m_width and m_top <= y < m_top + m_height)
        xdotool("mousemove", str(x), str(y))
        xdotool("click", "1")
        wait_until(lambda: active_window() == self.other and stacking()[-1] == self.other,
                   what="the other program active and in front")
        time.sleep(0.2)
        xdotool("type", "--delay", "50", "abc")
        time.sleep(0.2)

    def second_start(self, startup_id):
        code, printed, took = self.program.start_again(DESKTOP_STARTUP_ID=startup_id)
        self.assertEqual(code, 0)
        self.assertEqual(printed, b"", "the second start spoke")
        # Well inside the time a start waits for the running program's answer.
        self.assertLess(took, 2.0)

    def test_second_start_takes_the_focus_with_the_launch_time_only(self):
        # (the case, when the launcher read the time of its id, whether the focus is granted)
        for case, taken, granted in (("no startup id", None, False),
                                     ("an id from before the user's last key", "before", False),
                                     ("the launch's id", "after", True)):
            with self.subTest(case):
                times = {"before": server_time()}
                self.work_in_other_program()
                times["after"] = server_time()
                self.second_start(None if taken is None else "e2e-launch_TIME%d" % times[taken])
                if granted:
                    wait_until(lambda: active_window() == self.main
                               and stacking()[-1] == self.main,
                               what="Pennroy's window active and in front")
                elif self.wm == "Mutter":
                    # The request has long been answered when the second start has ended and
                    # a second more has passed.
                    time.sleep(1.0)
                    self.assertEqual(active_window(), self.other, "the focus was stolen")
                    self.assertIn("DEMANDS_ATTENTION", XWindow(self.main).states())
                self.assertTrue(self.program.running())
