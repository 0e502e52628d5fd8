"""The drawn frame on a bare X server, where no window manager answers any request: the
maximise press, which waits for the window manager's answers elsewhere, acts at once."""

from harness import ProgramTest, name, wait_until, window_manager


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
