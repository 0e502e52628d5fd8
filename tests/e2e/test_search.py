"""Searching all memos from the search window, then counting and copying the memo found."""

import os

from harness import ProgramTest, rich_edit_rtf, wait_until

MEMOS = [
    ("一つ目", ["棚の整理", "本を片付ける"]),
    ("二つ目", ["鍵は", "どこ？"]),
    # A character outside the Basic Multilingual Plane counts two.
    ("三つ目", ["玄関の掃除", "合鍵の場所は棚の上", "😀おしまい"]),
]
SEARCH = "鍵の場所"


class Search(ProgramTest):
    def setUp(self):
        super().setUp()
        p = self.program
        p.write("list", "".join(t + "\r\n" for t, _ in MEMOS).encode("cp932"))
        for title, lines in MEMOS:
            p.write(os.path.join("memo", title), rich_edit_rtf(lines))
        p.start()

    def test_all_memos_search_shows_match_in_third_memo_then_count_and_copy(self):
        p = self.program
        p.press(p.button("検索"))
        window = p.search_window()
        p.set_text(p.find("text", "検索文字", root=window), SEARCH)
        p.press(p.find("check box", "全てのメモから検索する", root=window))
        p.press(p.find("push button", "検索実行", root=window))

        title, lines = MEMOS[2]
        text = "\n".join(lines)
        wait_until(lambda: p.title() == title, what="the third memo's title")
        self.assertEqual(p.editor_text(), text)
        self.assertEqual(p.selected_titles(), [title])
        start = text.index(SEARCH)
        wait_until(lambda: p.selection() == (start, start + len(SEARCH)),
                   what="the match selected at %d" % start)
        self.assertTrue(p.focused(p.editor()), "the editor does not have the focus")

        # 5 + 9 + 6: the line breaks count nothing, the emoji two.
        p.keys("ctrl+t")
        p.answer("20文字です", "OK")

        p.keys("ctrl+alt+c")
        p.answer("コピーしました", "OK")
        wait_until(lambda: p.clipboard() == text, what="the whole memo on the clipboard")
