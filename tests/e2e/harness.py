"""Drives the real pennroy executable the way a person does: a window under Xvfb, controls
found through the accessibility bus by role and name, keys typed and clicks made with
xdotool, the clipboard read with xclip. Files are checked on disk."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

WAIT = 15.0
# The name field of Qt's own file dialogs, in Japanese and, should its texts be missing, English.
FILE_NAME_LABELS = ("ファイル名:", "ファイル名(N):", "ファイル名", "File name:")
# A frameless top-level window shows up as a filler on the accessibility bus.
WINDOW_ROLES = ("frame", "window", "filler", "dialog", "alert")


def wait_until(condition, timeout=WAIT, what="condition"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    print("timed out after %.0f s waiting for %s" % (timeout, what), file=sys.stderr, flush=True)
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


def registry_answers():
    try:
        pyatspi.Registry.getDesktop(0).get_child_count()
        return True
    except Exception:
        return False


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=WAIT)


def command_output(*args):
    # xprop writes the UTF-8 names as they are only in a UTF-8 locale.
    return subprocess.run(list(args), capture_output=True, text=True, check=False,
                          timeout=WAIT, env=dict(os.environ, LC_ALL="C.UTF-8")).stdout


class XWindow:
    """A top-level window as the X server and the window manager see it."""

    def __init__(self, xid):
        self.xid = int(xid)

    def states(self):
        """The window manager's _NET_WM_STATE atoms, without the prefix."""
        out = command_output("xprop", "-id", str(self.xid), "_NET_WM_STATE")
        return {a.strip().replace("_NET_WM_STATE_", "") for a in out.partition("=")[2].split(",")
                if a.strip()}

    def maximised(self):
        return {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= self.states()

    def geometry(self):
        """(left, top, width, height) of the window on the screen."""
        values = dict(line.split("=", 1) for line in command_output(
            "xdotool", "getwindowgeometry", "--shell", str(self.xid)).split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def minimised(self):
        return "HIDDEN" in self.states()

    def transient_for(self):
        out = command_output("xprop", "-id", str(self.xid), "WM_TRANSIENT_FOR")
        return int(out.split("#")[1], 16) if "#" in out else None


def window_manager():
    """The window manager's name, or "" with none running."""
    check = command_output("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
    if "#" not in check:
        return ""
    wm = check.split("#")[1].strip()
    return command_output("xprop", "-id", wm, "_NET_WM_NAME").partition("=")[2].strip().strip('"')


def work_area():
    """(left, top, width, height) of the desktop's work area."""
    values = command_output("xprop", "-root", "_NET_WORKAREA").partition("=")[2].split(",")
    return tuple(int(v) for v in values[:4])


def stacking():
    """The managed windows from bottom to top."""
    out = command_output("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(v.strip(), 16) for v in out.partition("#")[2].split(",") if v.strip()]


def screen_pixels(points):
    """The colours at the screen points, as (r, g, b), from one picture of the screen."""
    with tempfile.TemporaryDirectory(prefix="pennroy-e2e-shot-") as folder:
        shot = os.path.join(folder, "screen.png")
        subprocess.run(["import", "-window", "root", shot], check=True, timeout=WAIT)
        colours = []
        for x, y in points:
            out = command_output("convert", shot, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8",
                                 "txt:-")
            rgb = out.splitlines()[-1].split("(")[1].split(")")[0].split(",")[:3]
            colours.append(tuple(int(float(v)) for v in rgb))
        return colours


def rich_edit_rtf(lines):
    """A memo as the Windows rich edit control writes it: Shift_JIS bytes as lower-case
    \\'hh escapes, a paragraph mark and CR LF after every line, the last one included."""

    def escaped(line):
        out = ""
        for ch in line:
            if ch in "\\{}":
                out += "\\" + ch
            elif ord(ch) < 0x80:
                out += ch
            else:
                try:
                    out += "".join("\\'%02x" % b for b in ch.encode("cp932"))
                except UnicodeEncodeError:
                    # Outside the code page: each UTF-16 unit as a signed \\u with a ? for
                    # readers without Unicode.
                    units = ch.encode("utf-16-le")
                    for k in range(0, len(units), 2):
                        unit = int.from_bytes(units[k:k + 2], "little", signed=True)
                        out += "\\u%d?" % unit
        return out

    head = ("{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
            "{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n"
            "\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs20")
    body = "".join(escaped(line) + "\\par\r\n" for line in lines)
    return (head + body + "}\r\n").encode("ascii")


class Program:
    """The built program, copied into a program folder of its own and started from there."""

    def __init__(self, executable, folder=None):
        self.temp = None
        if folder is None:
            self.temp = tempfile.TemporaryDirectory(prefix="pennroy-e2e-")
            folder = self.temp.name
        self.folder = folder
        self.exe = os.path.join(folder, "pennroy")
        # A second program in the same folder runs the copy that is there (a running
        # executable can't be written over).
        if not os.path.exists(self.exe):
            shutil.copy2(executable, self.exe)
        self.process = None
        self.runtime = None
        self.app = None
        # For scenarios on another display server: more environment, where the errors go.
        self.extra_env = {}
        # The drafts of unsaved changes, kept across the program's restarts; never the user's.
        self.state = tempfile.TemporaryDirectory(prefix="pennroy-e2e-state-")
        self.stderr = None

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
        # The accessibility bus is started beside the first scenario; a program started
        # before its registry answers never shows up on it.
        wait_until(registry_answers, what="the accessibility registry")
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        env.pop("QT_QPA_PLATFORM", None)
        self.runtime = tempfile.TemporaryDirectory(prefix="pennroy-e2e-run-")
        env["XDG_RUNTIME_DIR"] = self.runtime.name
        env["XDG_STATE_HOME"] = self.state.name
        env.update(self.extra_env)
        self.process = subprocess.Popen([self.exe], cwd="/", env=env, stderr=self.stderr)

        def find_app():
            for app in children(pyatspi.Registry.getDesktop(0)):
                try:
                    if app.get_process_id() == self.process.pid:
                        return app
                except Exception:
                    pass
            return None

        # Popup menus are no children of the application on the bus; they are caught as
        # they are shown.
        self.popups = []
        pyatspi.Registry.registerEventListener(self.on_showing, "object:state-changed:showing")
        self.app = wait_until(lambda: find_app() or self.ended(),
                              what="the program on the accessibility bus")
        if self.app is True:
            raise AssertionError("the program ended at start with %d" % self.process.returncode)
        self.main_window()
        return self

    def ended(self):
        return not self.running()

    def running(self):
        return self.process is not None and self.process.poll() is None

    def start_again(self, **launcher_env):
        """A second start for the same program folder, by the same user, with what its launcher
        put into its environment (None: left out). Returns (exit code, all it printed, seconds
        it took)."""
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime.name, XDG_STATE_HOME=self.state.name,
                   **self.extra_env)
        for variable, value in launcher_env.items():
            env.pop(variable, None)
            if value is not None:
                env[variable] = value
        began = time.monotonic()
        second = subprocess.run([self.exe], cwd="/", env=env, timeout=WAIT, capture_output=True)
        return second.returncode, second.stdout + second.stderr, time.monotonic() - began

    def wait_exit(self, timeout=WAIT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            print("timed out after %.0f s waiting for the program to end" % timeout,
                  file=sys.stderr, flush=True)
            raise AssertionError("the program did not end") from None

    def on_showing(self, event):
        if event.detail1 and role(event.source) == "popup menu":
            self.popups.append(event.source)

    def stop(self):
        if self.process is not None:
            pyatspi.Registry.deregisterEventListener(self.on_showing,
                                                     "object:state-changed:showing")
        if self.running():
            self.process.kill()
            self.process.wait(timeout=WAIT)
        if self.temp is not None:
            self.temp.cleanup()
        if self.runtime is not None:
            self.runtime.cleanup()

    # -- windows and controls
    def windows(self):
        # The bus caches an application's children; menus and boxes come and go.
        try:
            self.app.clear_cache()
        except Exception:
            pass
        return children(self.app)

    def raise_windows(self):
        """Puts this program's windows above another program's, where the mouse reaches them."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid)], capture_output=True, text=True,
                               check=False, timeout=WAIT)
        for window in found.stdout.split():
            subprocess.run(["xdotool", "windowraise", window], check=False, timeout=WAIT)
        time.sleep(0.2)

    def main_window(self):
        return wait_until(lambda: next((w for w in self.windows()
                                        if name(w) == "Pennroy" and role(w) in WINDOW_ROLES
                                        and showing(w)), None),
                          what="the main window")

    def find(self, roles, wanted=None, root=None, timeout=WAIT, showing_only=False):
        roles = (roles,) if isinstance(roles, str) else roles

        def search():
            for top in ([root] if root is not None else self.windows()):
                for node in walk(top):
                    if (role(node) in roles and (wanted is None or name(node) == wanted)
                            and (not showing_only or showing(node))):
                        return node
            return None

        return wait_until(search, timeout, "%s %r" % ("/".join(roles), wanted))

    # -- the main window's controls
    def button(self, caption):
        return self.find("push button", caption, root=self.main_window())

    def title_field(self):
        return self.find("text", "メモのタイトル", root=self.main_window())

    def editor(self):
        return self.find("text", "メモ本文", root=self.main_window())

    def memo_list(self):
        return self.find("list", "メモ一覧", root=self.main_window())

    def search_window(self):
        return wait_until(lambda: next((w for w in self.windows() if name(w) == "文字検索"
                                        and role(w) in WINDOW_ROLES and showing(w)), None),
                          what="the search window")

    def x_window(self, caption):
        """The program's visible top-level window with this caption."""
        def search():
            # xdotool's name patterns don't match Japanese; the names are compared here.
            for xid in command_output("xdotool", "search", "--onlyvisible", "--pid",
                                      str(self.process.pid)).split():
                out = command_output("xprop", "-id", xid, "_NET_WM_NAME")
                if out.partition("=")[2].strip() == '"%s"' % caption:
                    return XWindow(xid)
            return None

        return wait_until(search, what="the X window %r" % caption)

    def focused(self, node):
        return node.getState().contains(pyatspi.STATE_FOCUSED)

    def title(self):
        return text_of(self.title_field())

    def editor_text(self):
        """The editor's text, each line break as LF."""
        return text_of(self.editor())

    def memo_entries(self):
        return [c for c in children(self.memo_list()) if role(c) == "list item"]

    def memo_titles(self):
        return [name(c) for c in self.memo_entries()]

    def selected_titles(self):
        return [name(c) for c in self.memo_entries()
                if c.getState().contains(pyatspi.STATE_SELECTED)]

    def selection(self):
        """The editor's selection as (start, end) in characters."""
        t = self.editor().queryText()
        return t.getSelection(0) if t.getNSelections() > 0 else (t.caretOffset, t.caretOffset)

    def box(self, text, timeout=WAIT):
        """A message box showing the text: returns the box's window."""

        def search():
            for w in self.windows():
                if role(w) in ("dialog", "alert", "frame", "window") and showing(w):
                    for node in walk(w):
                        # A box's text may go on in lines after the one asked for.
                        if role(node) == "label" and (name(node) == text
                                                      or name(node).startswith(text + "\n")):
                            return w
            return None

        return wait_until(search, timeout, "a box saying %r" % text)

    def find_any(self, roles, names, root=None, timeout=WAIT):
        """The first control of the role whose name is one of the names."""
        return wait_until(lambda: next((n for n in walk(root) if role(n) in roles
                                        and name(n) in names), None),
                          timeout, "%s named one of %r" % (roles, names))

    def dialog(self, caption):
        return wait_until(lambda: next((w for w in self.windows() if role(w) == "dialog"
                                        and name(w) == caption and showing(w)), None),
                          what="the dialog %r" % caption)

    def enter_file_name(self, dialog, path):
        """Types the path into a file dialog's name field and confirms it with Enter."""
        field = self.find_any("text", FILE_NAME_LABELS, root=dialog)
        self.press(field)
        self.keys("ctrl+a")
        self.type_text(path)
        wait_until(lambda: text_of(field) == path, what="the typed file name")
        self.keys("Return")
        wait_until(lambda: not showing(dialog), what="the file dialog to close")

    def answer(self, text, button):
        box = self.box(text)
        self.press(self.find("push button", button, root=box))
        wait_until(lambda: not showing(box), what="the box to close")

    def press(self, node):
        """A left click at the control's centre, as the mouse makes it."""
        self.point_at(node)
        xdotool("click", "1")

    def right_press(self, node):
        self.point_at(node)
        xdotool("click", "3")

    def choose(self, caption):
        """Picks the item with this caption of the popup menu that is open."""
        self.press(self.popup_item(caption))

    def popup_item(self, caption):
        """The item with this caption of the popup menu that is open."""

        def search():
            context = GLib.MainContext.default()
            while context.iteration(False):
                pass
            for menu in reversed(self.popups):
                for item in children(menu):
                    if role(item) == "menu item" and name(item) == caption and showing(item):
                        return item
            return None

        return wait_until(search, what="the menu item %r" % caption)

    def pick(self, title):
        """Picks a memo in the memo list with the mouse."""
        self.press(next(e for e in self.memo_entries() if name(e) == title))

    def point_at(self, node):
        # No --sync: it waits for a motion event that never comes when the pointer is there
        # already (two boxes in a row put their OK at the same place).
        x, y = self.centre(node)
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.05)

    def centre(self, node):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def keys(self, *combos):
        for combo in combos:
            xdotool("key", "--clearmodifiers", combo)
            time.sleep(0.05)

    def type_text(self, ascii_text):
        """Real key presses into the focused control (xdotool types ASCII reliably)."""
        xdotool("type", "--delay", "30", ascii_text)

    def set_text(self, node, value):
        node.queryEditableText().setTextContents(value)
        wait_until(lambda: text_of(node) == value, what="the text %r in %s" % (value, name(node)))

    def clipboard(self):
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                              check=False, timeout=WAIT).stdout.decode("utf-8")

    def screenshot(self, path, node=None):
        """The screen, or only the part a window covers, as an image file."""
        crop = []
        if node is not None:
            e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            crop = ["-crop", "%dx%d+%d+%d" % (e.width, e.height, e.x, e.y), "+repage"]
        subprocess.run(["import", "-window", "root", *crop, path], check=True, timeout=WAIT)


class ProgramTest(unittest.TestCase):
    """One program folder per test; the program is killed when the test ends."""

    executable = os.environ.get("PENNROY_EXECUTABLE", "")

    def setUp(self):
        self.assertTrue(os.path.exists(self.executable), "PENNROY_EXECUTABLE not set")
        self.program = Program(self.executable)
        self.addCleanup(self.program.stop)
