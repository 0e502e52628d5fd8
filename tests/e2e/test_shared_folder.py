"""Two programs on one memo folder, as a folder kept in step between two machines (or the
program started twice) gives them: what each one does to the list reaches the list file
together with what the other did."""

import os

from harness import Program, ProgramTest, rich_edit_rtf, wait_until

TITLES = ["朝の会議", "買い物", "読書メモ"]
BODIES = {"朝の会議": ["議題は予算"], "買い物": ["牛乳", "卵"], "読書メモ": ["三章まで"]}
NEW = "共有メモ"


def list_bytes(titles):
    return "".join(t + "\r\n" for t in titles).encode("cp932")


class SharedFolder(ProgramTest):
    def setUp(self):
        super().setUp()
        first = self.program
        first.write("list", list_bytes(TITLES))
        for title, lines in BODIES.items():
            first.write(os.path.join("memo", title), rich_edit_rtf(lines))
        # The second program runs in the same folder; each has a runtime folder of its own.
        self.other = Program(self.executable, first.folder)
        self.addCleanup(self.other.stop)

    def wait_list_file(self, titles, what):
        wait_until(lambda: self.program.read("list") == list_bytes(titles), what=what)

    def test_a_memo_added_in_one_survives_the_others_move_delete_and_save(self):
        one, other = self.program, self.other
        one.start()
        other.start()
        self.assertEqual(other.memo_titles(), TITLES)

        # The first program saves a new memo.
        one.raise_windows()
        one.press(one.button("新規メモ作成"))
        wait_until(lambda: one.title() == "", what="an empty memo")
        one.set_text(one.title_field(), NEW)
        one.set_text(one.editor(), "両方で使うメモ\n")
        one.press(one.button("メモに保存"))
        one.answer("「%s」として保存します" % NEW, "OK")
        self.wait_list_file(TITLES + [NEW], "the list file with the new memo")

        # The second, which read the list before, moves a memo up: the new memo stays in the
        # list file and appears in its list.
        other.raise_windows()
        other.pick(TITLES[2])
        wait_until(lambda: other.editor_text() == "三章まで", what="the picked memo")
        other.right_press(other.memo_list())
        other.choose("上へ")
        moved = [TITLES[0], TITLES[2], TITLES[1], NEW]
        self.wait_list_file(moved, "the moved order with the new memo")
        wait_until(lambda: other.memo_titles() == moved, what="the new memo in the other list")

        # It deletes a memo.
        other.pick(TITLES[1])
        wait_until(lambda: other.editor_text() == "牛乳\n卵", what="the memo to delete")
        other.press(other.button("メモを削除"))
        other.answer('"%s"を削除します。よろしいですか？' % TITLES[1], "はい(Y)")
        remaining = [TITLES[0], TITLES[2], NEW]
        self.wait_list_file(remaining, "the list file without the deleted memo")

        # The first program, whose list still holds the deleted memo, overwrites its new
        # memo: the deletion made by the other stays.
        one.raise_windows()
        one.press(one.editor())
        one.keys("ctrl+End")
        one.type_text("abc")
        wait_until(lambda: one.editor_text() == "両方で使うメモ\nabc", what="the typed text")
        one.press(one.button("メモを上書き保存"))
        one.answer("上書きします。よろしいですか？", "はい(Y)")
        one.answer("上書き保存しました", "OK")
        self.wait_list_file(remaining, "the list file with both programs' changes")
        wait_until(lambda: one.memo_titles() == remaining, what="the merged list in the first")
        self.assertEqual(one.selected_titles(), [NEW])
        self.assertFalse(one.exists(os.path.join("memo", TITLES[1])))
        self.assertIn(b"abc", one.read(os.path.join("memo", NEW)))
