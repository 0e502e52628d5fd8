"""The drawn frame on a bare X server, where no window manager answers any request: the
maximise press, which waits for the window manager's answers elsewhere, acts at once; Alt+Space,
which openbox and GNOME's window manager grab for their own menu, reaches the program here and
opens its own."""

import pyatspi

from harness import ProgramTest, name, wait_until, window_manager, xdotool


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
