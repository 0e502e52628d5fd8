"""A second start for the same program folder brings the running window to the front and
ends; the running program goes on."""

import re
import subprocess

from harness import WAIT, ProgramTest, name, showing, wait_until, xdotool


def stacking():
    """The ids of the top-level windows, topmost first."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                         check=True, timeout=WAIT).stdout
    return [int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M)]


def above(upper, lower):
    order = stacking()
    return upper in order and lower in order and order.index(upper) < order.index(lower)


def search(*args):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", *args], capture_output=True,
                         text=True, check=False, timeout=WAIT).stdout
    return [int(w) for w in out.split()]


def focused_window():
    out = subprocess.run(["xdotool", "getwindowfocus", "-f"], capture_output=True, text=True,
                         check=False, timeout=WAIT).stdout.strip()
    return int(out) if out else None


class SecondStart(ProgramTest):
    def shown_main_window(self):
        return next((w for w in self.program.windows()
                     if name(w) == "Pennroy" and showing(w)), None)

    def test_second_start_brings_the_minimised_covered_window_to_the_front_and_ends(self):
        p = self.program
        p.start()
        main = wait_until(lambda: search("--pid", str(p.process.pid), "--name", "^Pennroy$"),
                          what="the main window on the X server")[0]

        # The user minimises the window and goes on in another program, whose window covers
        # the screen and has the keyboard.
        p.press(p.find("push button", "最小化", root=p.main_window()))
        wait_until(lambda: self.shown_main_window() is None, what="the window minimised")
        other = subprocess.Popen(["xmessage", "-geometry", "1280x1024+0+0", "-title", "other",
                                  "another program"], stderr=subprocess.DEVNULL)
        self.addCleanup(other.kill)
        cover = wait_until(lambda: search("--name", "^other$"), what="the other window")[0]
        xdotool("windowfocus", str(cover))
        wait_until(lambda: focused_window() == cover and above(cover, main),
                   what="the other program in front")

        # The same program folder, the same user's runtime folder.
        code, printed, _ = p.start_again()
        self.assertEqual(code, 0)
        self.assertEqual(printed, b"", "the second start spoke")

        # Shown again and raised. Whether it also gets the keyboard is the window manager's
        # call; with none, as here, the X server keeps the focus set last.
        wait_until(lambda: self.shown_main_window(), what="the window shown again")
        self.assertTrue(above(main, cover), "the window is not above the other program")
        self.assertTrue(p.running())
        self.assertEqual(len(search("--pid", str(p.process.pid), "--name", "^Pennroy$")), 1)
