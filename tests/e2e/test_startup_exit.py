"""A memo folder made on Windows opens as it was left; only a confirmed exit writes the list;
a changed memo is asked about on the way out."""

import os

from harness import ProgramTest, rich_edit_rtf, wait_until

# Each title and the first memo hold characters whose second Shift_JIS byte is 0x5C (the
# backslash) or 0x7B (the opening brace): 予 97 5C, 表 95 5C, ソ 83 5C, 本 96 7B.
TITLES = ["予定表", "ソフト一覧", "買い物"]
FIRST_BODY = ["本日の予定表", "2行目ソフト"]
LIST_BYTES = "".join(t + "\r\n" for t in TITLES).encode("cp932")


class StartupExit(ProgramTest):
    def setUp(self):
        super().setUp()
        p = self.program
        p.write("list", LIST_BYTES)
        p.write(os.path.join("memo", TITLES[0]), rich_edit_rtf(FIRST_BODY))
        p.write(os.path.join("memo", TITLES[1]), rich_edit_rtf(["一覧"]))
        p.write(os.path.join("memo", TITLES[2]), rich_edit_rtf(["牛乳"]))
        self.assertIn(b"\\'5c", p.read("memo/" + TITLES[0]))
        self.assertIn(b"\\'7b", p.read("memo/" + TITLES[0]))
        # An old time stamp shows whether the list file was written again.
        os.utime(p.path("list"), (1_000_000_000, 1_000_000_000))
        p.start()

    def list_written(self):
        return os.stat(self.program.path("list")).st_mtime > 1_000_000_000

    def test_windows_folder_opens_on_first_memo_and_exit_writes_list_back(self):
        p = self.program
        self.assertEqual(p.title(), TITLES[0])
        self.assertEqual(p.editor_text(), "\n".join(FIRST_BODY))
        self.assertEqual(p.memo_titles(), TITLES)
        self.assertEqual(p.selected_titles(), [TITLES[0]])

        p.press(p.button("終了"))
        p.answer("終了します", "はい(Y)")
        p.wait_exit()
        self.assertTrue(self.list_written(), "the exit did not write the list file")
        self.assertEqual(p.read("list"), LIST_BYTES)

    def test_close_button_no_writes_nothing_and_alt_f4_asks_to_save_the_changed_memo(self):
        p = self.program
        memo_before = p.read("memo/" + TITLES[0])
        p.press(p.editor())
        p.keys("ctrl+End")
        p.type_text("unsaved")
        wait_until(lambda: p.editor_text().endswith("unsaved"), what="the typed text")

        p.press(p.find("push button", "閉じる"))
        p.answer("終了しますか？", "いいえ(N)")
        self.assertTrue(p.running(), "the program ended after No")
        self.assertTrue(p.editor_text().endswith("unsaved"))

        self.assertEqual(p.read("memo/" + TITLES[0]), memo_before)

        p.press(p.editor())
        p.keys("alt+F4")
        p.answer("メモが変更されています。保存しますか？", "はい(Y)")
        p.wait_exit()
        self.assertIn(b"unsaved", p.read("memo/" + TITLES[0]))
        # The title was listed already: the save leaves the list file alone.
        self.assertFalse(self.list_written(), "a plain close wrote the list file")
        self.assertEqual(p.read("list"), LIST_BYTES)
