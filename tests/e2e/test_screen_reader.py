"""The program under Orca, driven by the keyboard alone: the caret at the start of a Japanese
title (where Qt's own accessible text hangs), a question box, moves in the memo list. Each
step checks what Orca speaks, read from its debug log."""

import unittest

from harness import name, text_of, wait_until
from screenreader import ScreenReaderTest


class UnderOrca(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        p = self.program
        p.start()
        wait_until(lambda: p.title() == self.TITLES[0], what="the first memo")

    def test_keyboard_path_is_spoken(self):
        p = self.program
        reader = self.reader
        # The main window is spoken as a frame with its caption once it has the focus, then
        # the editor, which has the focus in it.
        spoken = reader.wait_for_speech(0, "メモ本文")
        self.assertIn("Pennroy frame.", spoken)

        # A question box is read in full when it opens; Tab and Space press キャンセル.
        spoken = self.step("ctrl+q", speaks="終了します")
        self.assertTrue(any("確認" in u for u in spoken), spoken)
        self.step("Tab", speaks="キャンセル")
        p.keys("space")
        wait_until(lambda: not any(w for w in p.windows() if name(w) == "確認"),
                   what="the box to close")

        # Into the title field, to its end and back to the start of 買い物: there Orca asks
        # for the word at the caret. The program still answers afterwards.
        title = p.title_field()
        p.press(title)
        wait_until(lambda: p.focused(title), what="the title field to have the focus")
        self.step("End", "Home", speaks="買")
        # A move by word to the start: Orca speaks what it finds at the caret there.
        self.step("End", "ctrl+Left", speaks="買")
        p.keys("End")
        p.type_text("x")
        wait_until(lambda: text_of(title) == "買い物x", what="the typed x in the title field")
        p.keys("BackSpace")
        wait_until(lambda: text_of(title) == "買い物", what="the title restored")
        self.assertTrue(p.running())

        # The memo list: each entry is spoken as the keys move through it.
        p.pick(self.TITLES[0])
        wait_until(lambda: p.focused(p.memo_list()), what="the memo list to have the focus")
        self.step("Down", speaks=self.TITLES[1])
        self.step("Up", speaks=self.TITLES[0])

        # The context menu from the keyboard opens on its first item, which Orca speaks; 下へ
        # moves the selected memo, and Orca speaks it in its new place in the list.
        self.step("Menu", speaks="上へ")
        self.step("Down", speaks="下へ")
        spoken = self.step("Return", speaks=self.TITLES[0])
        self.assertIn("メモ一覧.", spoken)
        wait_until(lambda: p.memo_titles() == self.TITLES[::-1], what="the memo moved down")
        self.assertEqual(p.selected_titles(), [])
        # From its new place, Up reaches the entry now above it.
        self.step("Up", speaks=self.TITLES[1])


if __name__ == "__main__":
    unittest.main()
