"""The program natively on a Wayland compositor, through Qt's Wayland plugin.

weston runs with its X11 backend as one window on the test's X server, with no window manager
beside it, so xdotool's pointer and keys reach the program's windows through the compositor as
a user's mouse and keyboard do. What the compositor did is read from its scene graph
(weston-debug): where each window is, its size, which one is above which. What the program asked
for is read from its protocol log (WAYLAND_DEBUG=client): the move and resize requests and the
owner of each window (xdg_toplevel.set_parent).

A Wayland client never learns where its window is on the screen: the accessibility bus reports
every control relative to its window, and positions are checked through the compositor only.
Nor is a client told that its window was minimised; whether the search window goes with a
minimised main window is the compositor's affair (it follows the owner the program names,
which is checked). weston's own rule for owned windows shows here too: while the search window
is open, a click in the main window keeps the keyboard in the search window."""

import os
import re
import subprocess
import tempfile
import time

import pyatspi

from harness import WAIT, ProgramTest, rich_edit_rtf, showing, wait_until, window_manager, xdotool

TITLE = "一つ目"
LIST_BYTES = (TITLE + "\r\n").encode("cp932")
SOCKET = "pennroy-e2e-wayland"
# xdg_toplevel's resize edges.
EDGE_LEFT = 4
EDGE_BOTTOM_RIGHT = 10
# The frame's border, inside the window's edge.
BORDER = 4

VIEW = re.compile(r"top-level window '(.*)' of pennroy.*\n\s*position: \((-?\d+), (-?\d+)\) "
                  r"-> \((-?\d+), (-?\d+)\)")


class Weston:
    """A compositor in one window of the X server, at the X server's top-left."""

    def __init__(self, runtime):
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=SOCKET)
        self.socket = os.path.join(runtime, SOCKET)
        self.log = open(os.path.join(runtime, "weston.log"), "w+")
        # The debug extension lets weston-debug read the scene graph.
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--socket=" + SOCKET, "--width=1200",
             "--height=900", "--idle-time=0", "--debug"],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: os.path.exists(self.socket) or self.process.poll() is not None,
                   what="weston's socket")
        if self.process.poll() is not None:
            raise AssertionError("weston ended: " + read_all(self.log))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=WAIT)
        self.log.close()

    def views(self):
        """The program's windows from the top down: caption, (left, top, width, height)."""
        scene = subprocess.run(["weston-debug", "scene-graph"], env=self.env,
                               capture_output=True, text=True, check=True, timeout=WAIT).stdout
        return [(caption, (int(l), int(t), int(r) - int(l), int(b) - int(t)))
                for caption, l, t, r, b in VIEW.findall(scene)]

    def captions(self):
        return [caption for caption, _ in self.views()]

    def geometry(self, caption):
        return next((g for c, g in self.views() if c == caption), None)


def read_all(f):
    f.flush()
    f.seek(0)
    return f.read()


class Wayland(ProgramTest):
    def setUp(self):
        super().setUp()
        self.assertEqual(window_manager(), "", "a window manager runs on the display")
        runtime = tempfile.TemporaryDirectory(prefix="pennroy-e2e-weston-")
        self.addCleanup(runtime.cleanup)
        os.chmod(runtime.name, 0o700)
        self.weston = Weston(runtime.name)
        self.addCleanup(self.weston.stop)

        p = self.program
        p.write("list", LIST_BYTES)
        p.write(os.path.join("memo", TITLE), rich_edit_rtf(["本文"]))
        # Natively on the compositor, with no X server to fall back on.
        self.protocol = open(os.path.join(runtime.name, "protocol.log"), "w+")
        self.addCleanup(self.protocol.close)
        p.extra_env = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": self.weston.socket,
                       "WAYLAND_DEBUG": "client", "DISPLAY": ""}
        p.stderr = self.protocol
        p.start()
        wait_until(lambda: p.title() == TITLE, what="the first memo")
        wait_until(lambda: self.weston.geometry("Pennroy"), what="the window on the compositor")

    # -- what the program asked the compositor
    def requests(self):
        return read_all(self.protocol)

    def toplevel(self, caption):
        """The protocol object of the program's window with this caption: the first one for the
        main window, the last one for a box or the search window."""
        found = re.findall(r"-> (xdg_toplevel@\d+)\.set_title\(\"%s\"\)" % re.escape(caption),
                           self.requests())
        self.assertTrue(found, "no window titled %r" % caption)
        return found[0] if caption == "Pennroy" else found[-1]

    def assert_owned_by_main_window(self, caption):
        request = "%s.set_parent(%s)" % (self.toplevel(caption), self.toplevel("Pennroy"))
        self.assertTrue(request in self.requests(), "%r never asked: %s" % (caption, request))

    # -- the pointer, placed through the compositor's view of the window
    def point(self, node, caption="Pennroy", dx=0, dy=0):
        left, top = self.weston.geometry(caption)[:2]
        e = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        return left + e.x + e.width // 2 + dx, top + e.y + e.height // 2 + dy

    def click(self, node, clear_of=None):
        """A left click on the control, or on a part of it that the window with the caption
        clear_of doesn't cover (the compositor places the windows where it likes)."""
        x, y = self.point(node)
        if clear_of:
            e = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            left, top, width, height = self.weston.geometry(clear_of)
            x, y = next((x + dx, y + dy)
                        for dx in (-e.width // 3, 0, e.width // 3)
                        for dy in (-e.height // 3, 0, e.height // 3)
                        if not (left <= x + dx < left + width and top <= y + dy < top + height))
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.05)
        xdotool("click", "1")

    def system_drags(self):
        return len(re.findall(r"-> xdg_toplevel@\d+\.(?:move|resize)\(", self.requests()))

    def drag(self, start, delta):
        """Presses at start and lets go delta away. The compositor moves or resizes the window
        only while the button is down when the program's request reaches it: a busy machine
        may run the program late, so the rest of the way waits for the request (made at the
        press for a border, at the first step for the title bar)."""
        x, y = start
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.1)
        asked = self.system_drags()
        xdotool("mousedown", "1")
        for step in range(1, 6):
            xdotool("mousemove", str(x + delta[0] * step // 5), str(y + delta[1] * step // 5))
            if step == 1:
                wait_until(lambda: self.system_drags() > asked,
                           what="the program to ask the compositor to move or resize")
            time.sleep(0.05)
        xdotool("mouseup", "1")

    def title_button(self, caption):
        p = self.program
        return p.find_any(("push button",), (caption,), root=p.main_window())

    def above(self, upper, lower):
        captions = self.weston.captions()
        return upper in captions and lower in captions and (
            captions.index(upper) < captions.index(lower))

    # -- the scenarios
    def test_title_bar_moves_and_resizes_the_window_through_the_compositor(self):
        w = self.weston
        left, top, width, height = w.geometry("Pennroy")
        self.drag(self.point(self.title_button("最小化"), dx=-100), (100, 50))
        wait_until(lambda: w.geometry("Pennroy") == (left + 100, top + 50, width, height),
                   what="the window moved by the drag")
        self.assertIn("%s.move(" % self.toplevel("Pennroy"), self.requests())

        left, top = left + 100, top + 50
        self.drag((left + width - BORDER // 2, top + height - BORDER // 2), (120, 80))
        wait_until(lambda: w.geometry("Pennroy") == (left, top, width + 120, height + 80),
                   what="the window resized at its bottom-right corner")
        width, height = width + 120, height + 80
        self.drag((left + BORDER // 2, top + height // 2), (-60, 0))
        wait_until(lambda: w.geometry("Pennroy") == (left - 60, top, width + 60, height),
                   what="the window resized at its left edge, its right edge kept")
        for edges in (EDGE_BOTTOM_RIGHT, EDGE_LEFT):
            self.assertRegex(self.requests(),
                             r"%s\.resize\(wl_seat@\d+, \d+, %d\)" % (self.toplevel("Pennroy"),
                                                                       edges))
        # The program laid itself out at the size the compositor gave it.
        e = self.program.main_window().queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        self.assertEqual((e.width, e.height), (width + 60, height))

    def test_box_is_modal_and_stays_above_its_window(self):
        p = self.program
        self.click(p.memo_entries()[0])
        wait_until(lambda: p.selected_titles() == [TITLE], what="the memo selected")
        question = '"%s"を削除します。よろしいですか？' % TITLE
        self.click(p.button("メモを削除"))
        box = p.box(question)
        caption = box.name
        wait_until(lambda: self.above(caption, "Pennroy"), what="the box above the window")
        self.assert_owned_by_main_window(caption)

        # A click on the window reaches no control of it and leaves the box in front.
        self.click(p.button("終了"))
        time.sleep(0.6)
        self.assertEqual([w.name for w in p.windows() if showing(w)], ["Pennroy", caption])
        self.assertTrue(self.above(caption, "Pennroy"), self.weston.captions())

        # The box has the keyboard: No keeps the memo, Yes deletes it.
        p.keys("alt+n")
        wait_until(lambda: not showing(box), what="the box answered No")
        self.assertEqual(p.memo_titles(), [TITLE])
        self.click(p.button("メモを削除"))
        p.box(question)
        p.keys("alt+y")
        wait_until(lambda: p.memo_titles() == [], what="the memo deleted")
        self.assertFalse(p.exists(os.path.join("memo", TITLE)))

    def test_search_window_stays_above_the_main_window(self):
        p = self.program
        self.click(p.button("検索"))
        p.search_window()
        wait_until(lambda: self.above("文字検索", "Pennroy"), what="the search window shown")
        self.assert_owned_by_main_window("文字検索")

        # A click in the main window leaves the search window above it. (weston then gives the
        # keyboard to the owned window, not to the one clicked.)
        self.click(p.editor(), clear_of="文字検索")
        time.sleep(0.6)
        self.assertTrue(self.above("文字検索", "Pennroy"), self.weston.captions())

    def coloured_pixels(self, node):
        """How many pixels of the control are neither grey nor white: a painted selection."""
        left, top = self.weston.geometry("Pennroy")[:2]
        e = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        with tempfile.TemporaryDirectory(prefix="pennroy-e2e-shot-") as folder:
            shot = os.path.join(folder, "screen.png")
            subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (
                e.width - 8, e.height - 8, left + e.x + 4, top + e.y + 4), "+repage", shot],
                check=True, timeout=WAIT)
            histogram = subprocess.run(["convert", shot, "-depth", "8", "-format", "%c",
                                        "histogram:info:-"], capture_output=True, text=True,
                                       check=True, timeout=WAIT).stdout
        count = 0
        for line in histogram.splitlines():
            found = re.match(r"\s*(\d+): \((\d+),(\d+),(\d+)", line)
            if found:
                n, r, g, b = (int(v) for v in found.groups())
                count += n if max(r, g, b) - min(r, g, b) > 60 else 0
        return count

    def test_match_painted_while_the_search_window_keeps_the_keyboard(self):
        p = self.program
        self.click(p.button("検索"))
        window = p.search_window()
        wait_until(lambda: self.above("文字検索", "Pennroy"), what="the search window shown")
        self.assertEqual(self.coloured_pixels(p.editor()), 0)
        p.set_text(p.find("text", "検索文字", root=window), "文")
        x, y = self.point(p.find("push button", "検索実行", root=window), caption="文字検索")
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.05)
        xdotool("click", "1")
        wait_until(lambda: p.selection() == (1, 2), what="the match selected")
        # The compositor leaves the keyboard in the search window; the match shows all the same.
        self.assertTrue(self.above("文字検索", "Pennroy"), self.weston.captions())
        wait_until(lambda: self.coloured_pixels(p.editor()) > 50, what="the match painted")

    def test_window_menu_sizes_by_keyboard_and_leaves_the_place_to_the_compositor(self):
        p = self.program
        w = self.weston
        p.press(p.editor())
        wait_until(lambda: p.focused(p.editor()), what="the editor focused")
        text = p.editor_text()
        left, top, width, height = w.geometry("Pennroy")
        x, y = self.point(self.title_button("最小化"), dx=-100)
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.05)
        xdotool("click", "3")
        # The compositor alone places a window: no move without the pointer.
        move = p.popup_item("移動(M)")
        self.assertFalse(move.getState().contains(pyatspi.STATE_ENABLED))
        p.popup_item("サイズ変更(S)")
        p.keys("s", "Right", "Right", "Down", "Return")
        wait_until(lambda: w.geometry("Pennroy") == (left, top, width + 16, height + 8),
                   what="the window two steps wider, one taller (%r)" % (
                       w.geometry("Pennroy"),))
        self.assertEqual(p.editor_text(), text)

    def test_exit_asks_over_the_window_and_ends_cleanly(self):
        p = self.program
        self.click(p.button("終了"))
        box = p.box("終了します")
        wait_until(lambda: self.above(box.name, "Pennroy"), what="the box above the window")
        self.assert_owned_by_main_window(box.name)
        p.keys("alt+y")
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual(p.read("list"), LIST_BYTES)
