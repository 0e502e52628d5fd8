"""The drawn frame under a real window manager, which answers maximise, minimise and focus
requests in its own time and takes the pointer when a move starts. What the window manager
says (its _NET_WM_STATE, the geometry, the owner of a window, the stacking order) and the
pixels on the screen are checked, not what the program believes."""

import time

from harness import (ProgramTest, name, screen_pixels, stacking, wait_until, window_manager,
                     work_area, xdotool)

# Somewhere on the screen that no window of the program covers.
AWAY = (1270, 1015)


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5


class WindowManager(ProgramTest):
    def setUp(self):
        super().setUp()
        self.assertTrue(window_manager(), "no window manager runs on the display")
        self.program.start()
        self.main = self.program.x_window("Pennroy")

    # -- the title bar
    def title_button(self, names, window=None):
        p = self.program
        return p.find_any(("push button",), names, root=window or p.main_window())

    def maximise_button(self):
        return self.title_button(("最大化", "元に戻す"))

    def caption_point(self, window=None):
        """A point on the caption, clear of the buttons and the caption's text."""
        x, y = self.program.centre(self.title_button(("最小化",), window))
        return x - 100, y

    def press_at(self, point, clicks=1):
        xdotool("mousemove", str(point[0]), str(point[1]))
        time.sleep(0.05)
        xdotool("click", "--repeat", str(clicks), "--delay", "80", "1")

    def move_away(self):
        xdotool("mousemove", *map(str, AWAY))
        time.sleep(0.2)

    def glyph(self):
        return name(self.maximise_button())

    def wait_maximised(self, maximised):
        wait_until(lambda: self.main.maximised() == maximised
                   and self.glyph() == ("元に戻す" if maximised else "最大化"),
                   what="the window %smaximised, with its glyph" % ("" if maximised else "not "))

    def assert_stays(self, geometry, maximised):
        """The window manager's last answer has come: nothing changes any more."""
        time.sleep(0.6)
        self.assertEqual(self.main.maximised(), maximised, self.main.states())
        self.assertEqual(self.main.geometry(), geometry)
        self.assertEqual(self.glyph(), "元に戻す" if maximised else "最大化")

    def assert_departure_size(self, how):
        """A normal window of 746 × 569 at the maximised window's top-left."""
        left, top = work_area()[:2]
        wanted = (left, top, 746, 569)
        wait_until(lambda: not self.main.maximised() and self.main.geometry() == wanted,
                   what="746 × 569 at the top-left, not maximised, after the press %s" % how)
        self.assert_stays(wanted, False)

    # -- the scenarios
    def window_menu(self, item, key):
        """Opens the window menu with a right press on the caption and chooses the item by its
        key."""
        p = self.program
        x, y = self.caption_point()
        xdotool("mousemove", str(x), str(y))
        time.sleep(0.05)
        xdotool("click", "3")
        p.popup_item(item)
        p.keys(key)

    def test_window_menu_moves_and_sizes_by_keyboard(self):
        p = self.program
        p.press(p.editor())
        wait_until(lambda: p.focused(p.editor()), what="the editor focused")
        text, caret = p.editor_text(), p.selection()
        left, top, width, height = self.main.geometry()

        # The window manager takes the keys: the window moves, the memo gets none of them.
        self.window_menu("移動(M)", "m")
        time.sleep(0.5)
        p.keys("Right", "Right", "Right", "Down", "Down", "Return")
        wait_until(lambda: (lambda g: g[0] > left and g[1] > top and g[2:] == (width, height))(
            self.main.geometry()), what="the window moved right and down, its size kept")
        left, top = self.main.geometry()[:2]

        self.window_menu("サイズ変更(S)", "s")
        time.sleep(0.5)
        # (A window manager may take the first key of a direction for the edge to move.)
        p.keys("Right", "Right", "Right", "Down", "Down", "Down", "Return")
        wait_until(lambda: (lambda g: g[2] > width and g[3] > height)(self.main.geometry()),
                   what="the window wider and taller (%r from %r)" % (
                       self.main.geometry(), (left, top, width, height)))
        time.sleep(0.5)
        self.assertEqual((p.editor_text(), p.selection()), (text, caret))
        # The keys reach the memo again afterwards.
        p.type_text("x")
        wait_until(lambda: p.editor_text() == text + "x", what="x typed into the memo")

    def test_maximise_press_ends_alike_from_every_state(self):
        p = self.program
        for how in ("from a normal window", "again", "a third time"):
            p.press(self.maximise_button())
            self.assert_departure_size(how)

        p.right_press(self.title_button(("システムメニュー",)))
        p.choose("最大化(X)")
        self.wait_maximised(True)
        p.press(self.maximise_button())
        self.assert_departure_size("after a maximise from the system menu")

        self.press_at(self.caption_point(), clicks=2)
        self.wait_maximised(True)
        p.press(self.maximise_button())
        self.assert_departure_size("after a maximise by a double-click")

    def test_caption_double_click_maximises_and_restores_only_the_main_window(self):
        before = self.main.geometry()
        self.press_at(self.caption_point(), clicks=2)
        self.wait_maximised(True)
        self.assert_stays(self.main.geometry(), True)
        self.press_at(self.caption_point(), clicks=2)
        self.wait_maximised(False)
        wait_until(lambda: self.main.geometry() == before, what="the old place and size")

        p = self.program
        p.press(p.button("検索"))
        window = p.search_window()
        search = p.x_window("文字検索")
        before = search.geometry()
        self.press_at(self.caption_point(window), clicks=2)
        # A left drag on the caption doesn't move it either.
        x, y = self.caption_point(window)
        xdotool("mousemove", str(x), str(y), "mousedown", "1")
        for step in range(1, 6):
            xdotool("mousemove", str(x + 20 * step), str(y + 10 * step))
            time.sleep(0.05)
        xdotool("mouseup", "1")
        time.sleep(0.6)
        self.assertFalse(search.maximised(), search.states())
        self.assertEqual(search.geometry(), before)

    def lit(self, button):
        """The button shows its hover or pressed face: it differs from the bar beside it."""
        extents = button.queryComponent().getExtents(0)
        face, caption = screen_pixels([(extents.x + 2, extents.y + 2), self.caption_point()])
        return distance(face, caption) > 8

    def test_close_button_look_after_the_box_is_answered_no(self):
        p = self.program
        p.press(self.title_button(("閉じる",)))
        p.answer("終了しますか？", "いいえ(N)")
        self.move_away()
        wait_until(lambda: not self.lit(self.title_button(("閉じる",))),
                   what="the close button to lose its pressed look")

    def test_minimise_button_look_after_minimise_and_restore(self):
        p = self.program
        p.press(self.title_button(("最小化",)))
        wait_until(self.main.minimised, what="the window minimised")
        self.move_away()
        xdotool("windowactivate", str(self.main.xid))
        wait_until(lambda: not self.main.minimised(), what="the window back")
        time.sleep(0.3)
        wait_until(lambda: not self.lit(self.title_button(("最小化",))),
                   what="the minimise button to lose its pressed look")

    def test_search_window_belongs_to_the_main_window(self):
        p = self.program
        p.press(p.button("検索"))
        p.search_window()
        search = p.x_window("文字検索")
        self.assertEqual(search.transient_for(), self.main.xid)
        # Only the main window is one for a task bar.
        self.assertTrue(search.transient_for() or "SKIP_TASKBAR" in search.states())

        p.press(self.title_button(("最小化",)))
        wait_until(lambda: self.main.minimised() and search.minimised(),
                   what="both windows minimised")
        xdotool("windowactivate", str(self.main.xid))
        wait_until(lambda: not self.main.minimised() and not search.minimised(),
                   what="both windows back")

        # Working in the main window leaves the search window above it.
        p.press(p.editor())
        wait_until(lambda: self.main.xid in stacking(), what="the main window in the stacking")
        time.sleep(0.3)
        order = stacking()
        self.assertGreater(order.index(search.xid), order.index(self.main.xid))

    def test_box_belongs_to_the_main_window(self):
        p = self.program
        p.press(p.button("終了"))
        box = p.x_window("確認")
        self.assertEqual(box.transient_for(), self.main.xid)
        p.answer("終了します", "キャンセル")

    def test_active_title_bar_stands_out(self):
        p = self.program
        p.press(p.editor())
        time.sleep(0.3)
        (active,) = screen_pixels([self.caption_point()])
        p.press(p.button("検索"))
        window = p.search_window()
        time.sleep(0.3)
        inactive, search_active = screen_pixels([self.caption_point(),
                                                 self.caption_point(window)])
        self.assertGreater(distance(active, inactive), 60,
                           "active %s and inactive %s title bars" % (active, inactive))
        self.assertLess(distance(active, search_active), 8)
