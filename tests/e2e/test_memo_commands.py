"""The memo commands as a person uses them: buttons, the list, its context menu, the boxes and
the real file dialogs; the files on disk say what happened."""

import os

import pyatspi

from harness import ProgramTest, name, rich_edit_rtf, role, wait_until

TITLES = ["朝の会議", "買い物", "読書メモ"]
BODIES = {"朝の会議": ["議題は予算"], "買い物": ["牛乳", "卵"], "読書メモ": ["三章まで"]}


def list_bytes(titles):
    return "".join(t + "\r\n" for t in titles).encode("cp932")


class MemoCommands(ProgramTest):
    def setUp(self):
        super().setUp()
        p = self.program
        p.write("list", list_bytes(TITLES))
        for title, lines in BODIES.items():
            p.write(os.path.join("memo", title), rich_edit_rtf(lines))

    def memo(self, title):
        return self.program.read(os.path.join("memo", title))

    def wait_editor(self, text):
        wait_until(lambda: self.program.editor_text() == text,
                   what="the editor to show %r" % text)

    def type_into_editor(self, ascii_text):
        p = self.program
        p.press(p.editor())
        p.keys("ctrl+End")
        before = p.editor_text()
        p.type_text(ascii_text)
        self.wait_editor(before + ascii_text)

    def test_keys_in_the_list_name_each_entry_to_a_screen_reader(self):
        """A screen reader follows the list's keys: each entry reached is the one that takes
        the focus, by its own name."""
        p = self.program
        p.start()
        heard = []

        def on_focus(event):
            if event.detail1 and role(event.source) == "list item":
                heard.append(name(event.source))

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        try:
            p.pick(TITLES[0])
            for key, title in (("Down", TITLES[1]), ("End", TITLES[2]), ("Home", TITLES[0])):
                heard.clear()
                p.keys(key)
                wait_until(lambda: p.memo_list() and heard and heard[-1] == title,
                           what="the screen reader to hear %r" % title)
                self.assertEqual(p.selected_titles(), [title])
        finally:
            pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")

    def test_save_switch_with_and_without_saving_then_delete(self):
        p = self.program
        p.start()
        p.press(p.button("新規メモ作成"))
        wait_until(lambda: p.title() == "" and p.editor_text() == "", what="an empty memo")

        p.set_text(p.title_field(), "新しいメモ")
        p.set_text(p.editor(), "日本語の本文\n")
        self.type_into_editor("abc")
        p.press(p.button("メモに保存"))
        p.answer("「新しいメモ」として保存します", "OK")
        wait_until(lambda: p.read("list") == list_bytes(TITLES + ["新しいメモ"]),
                   what="the list file with the new memo")
        self.assertTrue(self.memo("新しいメモ").startswith(b"{\\rtf1"))
        self.assertEqual(p.selected_titles(), ["新しいメモ"])

        # Edited, then another memo picked: Yes saves the edits, then the pick is loaded.
        self.type_into_editor("XYZ")
        p.pick("買い物")
        p.answer("メモが変更されています。保存しますか？", "はい(Y)")
        self.wait_editor("牛乳\n卵")
        self.assertEqual(p.title(), "買い物")
        self.assertIn(b"abcXYZ", self.memo("新しいメモ"))

        # Edited, then picked back with Cancel: the edits are gone, the memo is as saved.
        kept = self.memo("買い物")
        self.type_into_editor("junk")
        p.pick("新しいメモ")
        p.answer("メモが変更されています。保存しますか？", "キャンセル")
        self.wait_editor("日本語の本文\nabcXYZ")
        self.assertEqual(self.memo("買い物"), kept)

        p.press(p.button("メモを削除"))
        p.answer('"新しいメモ"を削除します。よろしいですか？', "はい(Y)")
        wait_until(lambda: not p.exists("memo/新しいメモ"), what="the memo file to go")
        wait_until(lambda: p.read("list") == list_bytes(TITLES), what="the list without it")
        self.assertEqual((p.title(), p.editor_text()), ("", ""))
        self.assertEqual(p.memo_titles(), TITLES)

    def move_third_up(self):
        p = self.program
        p.start()
        p.pick(TITLES[2])
        self.wait_editor("三章まで")
        p.right_press(p.memo_list())
        p.choose("上へ")
        moved = [TITLES[0], TITLES[2], TITLES[1]]
        wait_until(lambda: p.memo_titles() == moved, what="the new order in the list")
        self.assertEqual(p.selected_titles(), [])
        wait_until(lambda: p.read("list") == list_bytes(moved), what="the new order on disk")
        return moved

    def test_moved_memo_reaches_the_list_file_through_exit(self):
        moved = self.move_third_up()
        p = self.program
        p.press(p.button("終了"))
        p.answer("終了します", "はい(Y)")
        p.wait_exit()
        self.assertEqual(p.read("list"), list_bytes(moved))

    def test_moved_memo_is_kept_on_alt_f4(self):
        moved = self.move_third_up()
        p = self.program
        p.press(p.editor())
        p.keys("alt+F4")
        p.wait_exit()
        self.assertEqual(p.read("list"), list_bytes(moved))

    def test_export_through_save_dialog_and_import_through_open_dialog(self):
        p = self.program
        # A text file as this system's editors write it: UTF-8, no mark, LF.
        p.write("in/report.final.txt", "取り込み\n二行目".encode("utf-8"))
        p.start()
        p.pick("買い物")
        self.wait_editor("牛乳\n卵")

        p.right_press(p.memo_list())
        p.choose("テキストデータとして書き出し")
        dialog = p.dialog("名前を付けて保存")
        p.enter_file_name(dialog, p.path("export"))
        p.answer("書き出し完了", "OK")
        p.answer("メモリストから削除しますか？", "いいえ(N)")
        exported = p.read("export.txt")
        # Whether a line break follows the last line is the program's choice.
        self.assertIn(exported, ["牛乳\r\n卵".encode("utf-8"),
                                 "牛乳\r\n卵\r\n".encode("utf-8")])
        self.assertEqual(p.memo_titles(), TITLES)

        p.press(p.editor())
        p.keys("ctrl+r")
        dialog = p.dialog("開く")
        p.enter_file_name(dialog, p.path("in", "report.final.txt"))
        wait_until(lambda: p.title() == "report.final", what="the imported file's title")
        self.wait_editor("取り込み\n二行目")
        self.assertEqual(p.memo_titles(), TITLES)
        self.assertFalse(p.exists("memo/report.final"), "the import wrote a memo")
