"""What another machine did to the memo folder, under Orca: the memos found that no list named
at the start, the open memo changed elsewhere while the editor holds unsaved changes, and a
memo deleted elsewhere while the program runs. Each notice is spoken, once, without a box, and
the keyboard stays where it was. What Orca speaks is read from its debug log."""

import os
import tempfile
import time
import unittest

from harness import ProgramTest, rich_edit_rtf, role, showing, wait_until
from screenreader import ScreenReader, start_decoy_orca

TITLES = ["買い物", "メモ"]
LIST_BYTES = "".join(t + "\r\n" for t in TITLES).encode("cp932")
FOUND = "一覧になかったメモを 1 件見つけ、一覧の最後に加えました。"
CHANGED = "「買い物」は他の場所で変更されました。保存すると、その内容を別のメモとして残します。"
DELETED = "「メモ」は他の場所で削除されたため、一覧から外しました。"


class FolderNoticesUnderOrca(ProgramTest):
    def setUp(self):
        super().setUp()
        decoy_folder = tempfile.TemporaryDirectory(prefix="pennroy-decoy-")
        self.addCleanup(decoy_folder.cleanup)
        decoy = start_decoy_orca(decoy_folder.name)
        self.addCleanup(decoy.wait)
        self.addCleanup(decoy.kill)
        self.reader = ScreenReader(decoy=decoy.pid)
        self.addCleanup(self.reader.stop)
        self.reader.start()
        p = self.program
        p.write("list", LIST_BYTES)
        for title in TITLES:
            p.write(os.path.join("memo", title), rich_edit_rtf(["本文 " + title]))

    def spoken_once(self, since, text):
        """Waits until Orca has spoken the text, then a while longer: it was spoken once."""
        try:
            self.reader.wait_for_speech(since, text)
        finally:
            print("spoken: %r" % self.reader.speech(since), flush=True)
        time.sleep(3)
        spoken = self.reader.speech(since)
        self.assertEqual(sum(text in u for u in spoken), 1, spoken)
        self.assertFalse(any(role(w) == "alert" and showing(w) for w in self.program.windows()))

    def test_memos_found_at_the_start(self):
        p = self.program
        p.write(os.path.join("memo", "別の機械のメモ"), rich_edit_rtf(["本文 別の機械のメモ"]))
        since = self.reader.mark()
        p.start()
        self.spoken_once(since, FOUND)
        self.assertEqual(p.memo_titles(), TITLES + ["別の機械のメモ"])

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
