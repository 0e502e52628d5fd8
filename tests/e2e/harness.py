"""Drives the real pennroy executable the way a person does: a window under Xvfb, controls
found through the accessibility bus by role and name, keys typed and clicks made with
xdotool, the clipboard read with xclip. Files are checked on disk."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

import pyatspi

WAIT = 15.0


def wait_until(condition, timeout=WAIT, what="condition"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def children(node):
    try:
        return [c for c in node if c is not None]
    except Exception:
        return []


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class Program:
    """The built program, copied into a program folder of its own and started from there."""

    def __init__(self, executable, folder=None):
        self.temp = None
        if folder is None:
            self.temp = tempfile.TemporaryDirectory(prefix="pennroy-e2e-")
            folder = self.temp.name
        self.folder = folder
        self.exe = os.path.join(folder, "pennroy")
        shutil.copy2(executable, self.exe)
        self.process = None
        self.app = None

    # -- files of the program folder
    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def write(self, relative, data):
        os.makedirs(os.path.dirname(self.path(relative)), exist_ok=True)
        with open(self.path(relative), "wb") as f:
            f.write(data)

    def read(self, relative):
        with open(self.path(relative), "rb") as f:
            return f.read()

    def exists(self, relative):
        return os.path.exists(self.path(relative))

    # -- the process
    def start(self):
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        env.pop("QT_QPA_PLATFORM", None)
        self.process = subprocess.Popen([self.exe], cwd="/", env=env)

        def find_app():
            for app in children(pyatspi.Registry.getDesktop(0)):
                try:
                    if app.get_process_id() == self.process.pid:
                        return app
                except Exception:
                    pass
            return None

        self.app = wait_until(find_app, what="the program on the accessibility bus")
        self.main_window()
        return self

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout=WAIT):
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        if self.temp is not None:
            self.temp.cleanup()

    # -- windows and controls
    def windows(self):
        return children(self.app)

    def main_window(self):
        return wait_until(lambda: next((w for w in self.windows()
                                        if name(w) == "Pennroy" and role(w) in ("frame", "window")
                                        and showing(w)), None),
                          what="the main window")

    def find(self, roles, wanted=None, root=None, timeout=WAIT):
        roles = (roles,) if isinstance(roles, str) else roles

        def search():
            for top in ([root] if root is not None else self.windows()):
                for node in walk(top):
                    if role(node) in roles and (wanted is None or name(node) == wanted):
                        return node
            return None

        return wait_until(search, timeout, "%s %r" % ("/".join(roles), wanted))

    def box(self, text, timeout=WAIT):
        """A message box showing the text: returns the box's window."""

        def search():
            for w in self.windows():
                if role(w) in ("dialog", "alert", "frame", "window") and showing(w):
                    for node in walk(w):
                        if role(node) == "label" and name(node).replace("\n", "\r\n") == text:
                            return w
                        if role(node) == "label" and name(node) == text:
                            return w
            return None

        return wait_until(search, timeout, "a box saying %r" % text)

    def no_box(self):
        for w in self.windows():
            if role(w) in ("dialog", "alert") and showing(w):
                return False
        return True

    def answer(self, text, button):
        box = self.box(text)
        self.press(self.find("push button", button, root=box))
        wait_until(lambda: not showing(box), what="the box to close")

    def press(self, node):
        """A left click at the control's centre, as the mouse makes it."""
        x, y = self.centre(node)
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("click", "1")

    def centre(self, node):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def keys(self, *combos):
        for combo in combos:
            xdotool("key", "--clearmodifiers", combo)
            time.sleep(0.05)

    def set_text(self, node, value):
        node.queryEditableText().setTextContents(value)

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                              check=False).stdout.decode("utf-8")

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], check=True)


class ProgramTest(unittest.TestCase):
    """One program folder per test; the program is killed when the test ends."""

    executable = os.environ.get("PENNROY_EXECUTABLE", "")

    def setUp(self):
        self.assertTrue(os.path.exists(self.executable), "PENNROY_EXECUTABLE not set")
        self.program = Program(self.executable)
        self.addCleanup(self.program.stop)
