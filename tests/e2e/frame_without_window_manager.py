"""The drawn frame on a bare X server, where no window manager answers any request: the
maximise press, which waits for the window manager's answers elsewhere, acts at once; Alt+Space,
which openbox and GNOME's window manager grab for their own menu, reaches the program here and
opens its own; the window menu's move and size by keyboard are the program's own."""

import time

import pyatspi

from harness import ProgramTest, name, wait_until, window_manager, xdotool

# The program's own keyboard move and size go this far per arrow key.
STEP = 8


class FrameWithoutWindowManager(ProgramTest):
    def setUp(self):
        super().setUp()
        self.assertEqual(window_manager(), "", "a window manager runs on the display")
        self.program.start()
        self.main = self.program.x_window("Pennroy")

    def maximise_button(self):
        p = self.program
        return p.find_any(("push button",), ("最大化", "元に戻す"), root=p.main_window())

    def test_maximise_press_sizes_the_window_where_it_stands(self):
        left, top = self.main.geometry()[:2]
        self.program.press(self.maximise_button())
        wait_until(lambda: self.main.geometry() == (left, top, 746, 569),
                   what="746 × 569 where the window stands")
        # No window manager has maximised it: the glyph says so.
        wait_until(lambda: name(self.maximise_button()) == "最大化", what="the maximise glyph")

    def test_alt_space_opens_the_system_menu_at_the_icon(self):
        p = self.program
        p.press(p.editor())
        wait_until(lambda: p.focused(p.editor()), what="the editor focused")
        # Alt held a moment before the space, as a person holds it: with the machine busy, a
        # space pressed in the very instant Alt went down was taken without it.
        xdotool("keydown", "alt", "sleep", "0.2", "key", "space", "keyup", "alt")
        item = p.popup_item("閉じる(C)")
        menu = next(m for m in p.popups if item in list(m))
        self.assertEqual(menu.name, "システムメニュー")
        icon = p.find_any(("push button",), ("システムメニュー",), root=p.main_window())
        i = icon.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        m = menu.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertEqual((m.x, m.y), (i.x, i.y + i.height - 1))

    def test_window_menu_moves_and_sizes_by_keyboard(self):
        p = self.program
        p.press(p.editor())
        wait_until(lambda: p.focused(p.editor()), what="the editor focused")
        text, caret = p.editor_text(), p.selection()
        left, top, width, height = self.main.geometry()

        # Each arrow key moves the window a step; Return keeps it there. Alt+Space opens the
        # menu here, M chooses 移動.
        xdotool("keydown", "alt", "sleep", "0.2", "key", "space", "keyup", "alt")
        p.popup_item("移動(M)")
        p.keys("m")
        p.keys("Right", "Right", "Right", "Down", "Down", "Return")
        wait_until(lambda: self.main.geometry() == (left + 3 * STEP, top + 2 * STEP, width,
                                                    height),
                   what="the window moved three steps right, two down (%r from %r)" % (
                       self.main.geometry(), (left, top)))
        left, top = left + 3 * STEP, top + 2 * STEP

        # Sizing moves the right and bottom edges; Esc puts the window back.
        for keys, end, wanted in (
                (("Right", "Down", "Down"), "Return", (left, top, width + STEP, height + 2 * STEP)),
                (("Left", "Left", "Up"), "Escape", (left, top, width + STEP, height + 2 * STEP))):
            xdotool("keydown", "alt", "sleep", "0.2", "key", "space", "keyup", "alt")
            p.popup_item("サイズ変更(S)")
            p.keys("s", *keys, end)
            wait_until(lambda: self.main.geometry() == wanted,
                       what="the window at %r after %s (%r)" % (wanted, end, self.main.geometry()))
            time.sleep(0.5)
            self.assertEqual(self.main.geometry(), wanted)
        self.assertEqual((p.editor_text(), p.selection()), (text, caret))
        # The keys reach the memo again afterwards.
        p.type_text("x")
        wait_until(lambda: p.editor_text() == text + "x", what="x typed into the memo")
