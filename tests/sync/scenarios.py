"""Two machines' program folders kept in step by a synchronising engine, each changed while the
two are apart, then synced. After each scenario, on each machine: every memo text on disk is
reachable from its list (opened by title as the program opens it), except a text a user
deleted on purpose, and so is every text a user saved and didn't delete.

Each text is used once, so a text found names the save that wrote it."""

import os
import sys
import tempfile
import time

from machines import Machine

BASE = {"共通": "両方で使うメモ\n二行目", "予定": "月曜は会議"}


class TwoMachines:
    """Two machines that start from the same memos, for a test case that sets
    engine_pair(folder_a, folder_b)."""

    def engine_pair(self, folder_a, folder_b):
        raise NotImplementedError

    def setUp(self):
        self.began = time.monotonic()
        temp = tempfile.TemporaryDirectory(prefix="pennroy-sync-")
        self.addCleanup(temp.cleanup)
        self.a = Machine("A", os.path.join(temp.name, "a"))
        self.b = Machine("B", os.path.join(temp.name, "b"))
        self.engine = self.engine_pair(self.a.folder, self.b.folder)
        self.addCleanup(self.engine.stop)
        self.addCleanup(self.b.stop)
        self.addCleanup(self.a.stop)
        self.engine.start()
        # Both machines start from the same memos, written on one of them.
        for title, text in BASE.items():
            self.a.save(title, text)
        self.engine.sync()

    def later(self):
        """The next change is newer by the clock than the last, for engines that keep the
        newer of two versions (file times of one second's grain)."""
        time.sleep(1.1)

    def check(self, saved, deleted=(), machines=None):
        """On each machine: every text on disk but those deleted on purpose is reachable from
        the list, and so is every text saved."""
        figures, failures = [], []
        for machine in machines or (self.a, self.b):
            memos, files = machine.state()
            reachable = [text for _, text in memos if text is not None]
            kept = {name: text for name, text in files.items() if text not in deleted}
            lost_files = {name: text for name, text in kept.items() if text not in reachable}
            lost_saves = [text for text in saved if text not in reachable]
            figures.append("%s: %d of %d texts on disk reachable, %d of %d saved texts reachable"
                           % (machine.name, len(set(kept.values()) & set(reachable)),
                              len(set(kept.values())), len(saved) - len(lost_saves), len(saved)))
            if lost_files or lost_saves:
                failures.append("%s lists %r;\n  memo files %r;\n  on disk, not reachable: %r;"
                                "\n  saved, not reachable: %r"
                                % (machine.name, memos, files, lost_files, lost_saves))
        print("\n[%s %s] %s; %.1f s" % (self.engine.name, self._testMethodName,
                                        "; ".join(figures), time.monotonic() - self.began),
              file=sys.stderr, flush=True)
        if failures:
            self.fail("\n".join(failures))


class Scenarios(TwoMachines):
    """What two people do to one memo folder on two machines."""

    def test_each_machine_adds_a_memo_with_the_programs_closed(self):
        self.engine.disconnect()
        self.a.save("Aの新メモ", "Aで書いた")
        self.b.save("Bの新メモ", "Bで書いた")
        self.engine.sync()
        self.check(list(BASE.values()) + ["Aで書いた", "Bで書いた"])

    def test_each_machine_adds_a_memo_with_the_programs_running_across_the_reconnect(self):
        self.a.start()
        self.b.start()
        self.engine.disconnect()
        self.a.save("Aの新メモ", "Aで書いた")
        self.b.save("Bの新メモ", "Bで書いた")
        self.engine.sync()
        # Each running program writes its list again, from what it remembers of it.
        self.a.save("Aの次のメモ", "Aで次に書いた")
        self.engine.sync()
        self.b.save("Bの次のメモ", "Bで次に書いた")
        self.engine.sync()
        self.check(list(BASE.values())
                   + ["Aで書いた", "Bで書いた", "Aで次に書いた", "Bで次に書いた"])

    def test_both_machines_edit_one_memo(self):
        self.engine.disconnect()
        self.a.edit("共通", "Aで直した")
        self.later()
        self.b.edit("共通", "Bで直した")
        self.engine.sync()
        self.check([BASE["予定"], "Aで直した", "Bで直した"])

    def test_both_machines_save_the_same_new_title(self):
        self.engine.disconnect()
        self.a.save("同じ題", "Aの同じ題")
        self.later()
        self.b.save("同じ題", "Bの同じ題")
        self.engine.sync()
        self.check(list(BASE.values()) + ["Aの同じ題", "Bの同じ題"])

    def test_an_edit_against_a_delete(self):
        self.engine.disconnect()
        self.a.edit("共通", "Aで直した")
        self.later()
        self.b.delete("共通")
        self.engine.sync()
        # The text B deleted was the one before A's edit: the edit is newer work.
        self.check([BASE["予定"], "Aで直した"], deleted=[BASE["共通"]])

    def test_a_rename_against_an_edit(self):
        self.engine.disconnect()
        self.a.rename("共通", "改名した")
        self.later()
        self.b.edit("共通", "Bで直した")
        self.engine.sync()
        self.check(list(BASE.values()) + ["Bで直した"])

    def test_a_save_under_a_memo_file_the_list_does_not_name(self):
        # A list conflict settled for B's newer list: A's new memo file arrives on both
        # machines, named by neither list, while B's program runs.
        self.b.start()
        self.engine.disconnect()
        self.a.save("題", "Aが先に書いた")
        self.later()
        self.b.save("別", "Bが後で書いた")
        self.engine.sync()
        # B saves a memo of that title and agrees to write over the file that stands there:
        # the save lists what it wrote, in the running program and in the list file.
        self.later()
        self.b.save("題", "Bが題で書いた")
        with self.subTest("the list of the program that saved"):
            self.assertIn(["題", "Bが題で書いた"], self.b.command(command="list")["memos"])
        self.b.stop()
        self.engine.sync()
        self.check(list(BASE.values()) + ["Bが後で書いた", "Bが題で書いた"],
                   deleted=["Aが先に書いた"])
