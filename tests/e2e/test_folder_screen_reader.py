"""What another machine did to the memo folder, under Orca: the memos found that no list named
at the start, the open memo changed elsewhere while the editor holds unsaved changes, and a
memo deleted elsewhere while the program runs. Each notice is spoken, once, without a box, and
the keyboard stays where it was. What Orca speaks is read from its debug log."""

import os
import unittest

from harness import rich_edit_rtf, wait_until
from screenreader import ScreenReaderTest

FOUND = "一覧になかったメモを 1 件見つけ、一覧の最後に加えました。"
CHANGED = "「買い物」は他の場所で変更されました。保存すると、その内容を別のメモとして残します。"
DELETED = "「メモ」は他の場所で削除されたため、一覧から外しました。"


class FolderNoticesUnderOrca(ScreenReaderTest):
    def test_memos_found_at_the_start(self):
        p = self.program
        p.write(os.path.join("memo", "別の機械のメモ"), rich_edit_rtf(["本文 別の機械のメモ"]))
        since = self.reader.mark()
        p.start()
        self.spoken_once(since, FOUND)
        self.assertEqual(p.memo_titles(), self.TITLES + ["別の機械のメモ"])

    def test_changes_made_elsewhere_while_running(self):
        p = self.program
        p.start()
        self.reader.wait_for_speech(0, "メモ本文")
        # Unsaved changes in 買い物, the open memo.
        p.press(p.editor())
        p.keys("ctrl+End")
        p.type_text("abc")
        wait_until(lambda: p.editor_text().endswith("abc"), what="the typed letters")

        # Another machine's edit of the same memo arrives: said, and the typing stays.
        since = self.reader.mark()
        p.write(os.path.join("memo", "買い物"), rich_edit_rtf(["別の機械の本文"]))
        self.spoken_once(since, CHANGED)
        self.assertTrue(p.editor_text().endswith("abc"), p.editor_text())
        self.assertTrue(p.focused(p.editor()))

        # Another machine deletes the other memo: said, and it leaves the list.
        since = self.reader.mark()
        os.remove(p.path("memo", "メモ"))
        self.spoken_once(since, DELETED)
        wait_until(lambda: p.memo_titles() == ["買い物"], what="メモ to leave the list")
        self.assertTrue(p.focused(p.editor()))


if __name__ == "__main__":
    unittest.main()
