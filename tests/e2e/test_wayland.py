"""The program on a Wayland compositor (weston without a screen), natively through Qt's Wayland
plugin: its window is shown by the compositor and the exit command ends it cleanly."""

import os
import re
import subprocess
import tempfile

from harness import WAIT, ProgramTest, rich_edit_rtf, wait_until

TITLE = "一つ目"
SOCKET = "pennroy-e2e-wayland"


def press(node):
    """Presses a button through the accessibility bus: no pointer reaches a Wayland window
    from outside the compositor."""
    node.queryAction().doAction(0)


class Wayland(ProgramTest):
    def setUp(self):
        super().setUp()
        self.runtime = tempfile.TemporaryDirectory(prefix="pennroy-e2e-weston-")
        self.addCleanup(self.runtime.cleanup)
        os.chmod(self.runtime.name, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime.name)
        self.weston_log = open(os.path.join(self.runtime.name, "weston.log"), "w+")
        self.addCleanup(self.weston_log.close)
        self.weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=" + SOCKET, "--idle-time=0"],
            env=env, stdout=self.weston_log, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop_weston)
        socket = os.path.join(self.runtime.name, SOCKET)
        wait_until(lambda: os.path.exists(socket) or self.weston.poll() is not None,
                   what="weston's socket")
        self.assertIsNone(self.weston.poll(), "weston ended: " + self.log(self.weston_log))

        p = self.program
        p.write("list", (TITLE + "\r\n").encode("cp932"))
        p.write(os.path.join("memo", TITLE), rich_edit_rtf(["本文"]))
        # Natively on the compositor, with no X server to fall back on; the protocol
        # messages go to a file.
        self.protocol = open(os.path.join(self.runtime.name, "protocol.log"), "w+")
        self.addCleanup(self.protocol.close)
        p.extra_env = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": socket,
                       "WAYLAND_DEBUG": "client", "DISPLAY": ""}
        p.stderr = self.protocol

    def stop_weston(self):
        if self.weston.poll() is None:
            self.weston.terminate()
            self.weston.wait(timeout=WAIT)

    @staticmethod
    def log(f):
        f.flush()
        f.seek(0)
        return f.read()

    def test_window_shows_on_weston_and_exit_ends_cleanly(self):
        p = self.program
        p.start()
        wait_until(lambda: p.title() == TITLE, what="the first memo")

        # The compositor configured a top-level window titled Pennroy, and the program
        # answered and drew into it.
        def shown():
            log = self.log(self.protocol)
            return ("xdg_toplevel@" in log and re.search(r"set_title\(\"Pennroy\"\)", log)
                    and "ack_configure" in log and re.search(r"wl_surface@\d+\.attach", log))

        wait_until(shown, what="the window on the compositor")

        press(p.button("終了"))
        box = p.box("終了します")
        press(p.find("push button", "はい(Y)", root=box))
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual(p.read("list"), (TITLE + "\r\n").encode("cp932"))
