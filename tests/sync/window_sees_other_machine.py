"""The real window on one machine, its program folder kept in step by Syncthing with a second
machine's: what the other machine saves, deletes and edits shows in the running window without
a restart, and every memo file the window's folder holds is in its list."""

import os
import tempfile
import time

from engines import SyncthingPair, engine_binary
from harness import ProgramTest, Program, wait_until
from machines import Machine

BASE = {"共通": "両方で使うメモ\n二行目", "予定": "月曜は会議"}
# How long a change may take from the other machine's save to the window: the engine's own
# work is done by then (the sync waits for it), what is left is the program's to see.
SEEN = 10.0


class WindowSeesOtherMachine(ProgramTest):
    def setUp(self):
        self.assertTrue(os.path.exists(self.executable), "PENNROY_EXECUTABLE not set")
        temp = tempfile.TemporaryDirectory(prefix="pennroy-sync-window-")
        self.addCleanup(temp.cleanup)
        here = Machine("A", os.path.join(temp.name, "a"))
        self.other = Machine("B", os.path.join(temp.name, "b"))
        self.here = here
        # The window's program runs from its folder; its executable stays on this machine.
        self.program = Program(self.executable, here.folder)
        self.addCleanup(self.program.stop)
        self.engine = SyncthingPair(here.folder, self.other.folder, engine_binary("syncthing"),
                                    ignored=["pennroy"])
        self.addCleanup(self.engine.stop)
        for title, text in BASE.items():
            here.save(title, text)
        self.engine.start()

    def all_files_listed(self):
        _, files = self.here.state()
        titles = self.program.memo_titles()
        self.assertEqual(sorted(files), sorted(titles), "memo files and the window's list")

    def test_the_other_machines_save_delete_and_edit_show_without_a_restart(self):
        window = self.program.start()
        self.assertEqual(window.memo_titles(), list(BASE))
        wait_until(lambda: window.editor_text() == BASE["共通"], what="the first memo")

        self.other.save("新着", "Bで書いた")
        self.engine.sync()
        wait_until(lambda: window.memo_titles() == list(BASE) + ["新着"], SEEN,
                   "the other machine's new memo in the list")
        self.all_files_listed()

        self.other.delete("予定")
        self.engine.sync()
        wait_until(lambda: window.memo_titles() == ["共通", "新着"], SEEN,
                   "the memo the other machine deleted gone from the list")
        self.all_files_listed()

        # The memo the window shows, unchanged here, edited there.
        self.other.edit("共通", "Bで直した")
        self.engine.sync()
        wait_until(lambda: window.editor_text() == "Bで直した", SEEN,
                   "the other machine's edit in the editor")
        self.assertEqual(window.title(), "共通")
        window.pick("新着")
        wait_until(lambda: window.editor_text() == "Bで書いた", what="the new memo opened")

    def test_a_memo_saved_on_each_machine_while_apart_shows_on_both_after_the_reconnect(self):
        window = self.program.start()
        self.engine.disconnect()
        window.press(window.button("新規メモ作成"))
        wait_until(lambda: window.title() == "", what="an empty memo")
        window.set_text(window.title_field(), "窓のメモ")
        window.set_text(window.editor(), "窓で書いた")
        window.press(window.button("メモに保存"))
        window.answer("「窓のメモ」として保存します", "OK")
        wait_until(lambda: "窓のメモ" in self.program.read("list").decode("cp932"),
                   what="the window's memo in its list file")
        # The other machine's list is the newer one: the engine keeps it.
        time.sleep(1.1)
        self.other.save("Bの新メモ", "Bで書いた")
        self.engine.sync()

        wait_until(lambda: window.memo_titles() == list(BASE) + ["窓のメモ", "Bの新メモ"]
                   or window.memo_titles() == list(BASE) + ["Bの新メモ", "窓のメモ"], SEEN,
                   "both new memos in the window's list")
        self.all_files_listed()
        memos, _ = self.other.state()
        self.assertIn(("窓のメモ", "窓で書いた"), memos)
        self.assertIn(("Bの新メモ", "Bで書いた"), memos)
