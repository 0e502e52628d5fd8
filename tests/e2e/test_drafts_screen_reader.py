"""The way back to dropped changes under Orca, by keyboard: the question after a crash names the
memo, 破棄した変更 reads its entry on opening (one entry, then three) and on every move, Delete
removes the chosen entry after a question, and Return opens one. Each step checks what Orca
speaks, read from its debug log."""

import os
import signal
import time
import unittest

import pyatspi

from harness import children, name, role, showing, wait_until, walk
from screenreader import ScreenReaderTest
ASK_RESTORE = "前回保存されなかったメモの変更があります。復元しますか？"
ASK_SAVE_CURRENT = "メモが変更されています。現在のメモを保存しますか？"
ASK_REMOVE = "選んだ変更を削除します。元に戻せません。よろしいですか？"
DROPPED = "破棄した変更"


class DroppedChangesUnderOrca(ScreenReaderTest):
    def open_dropped(self, speaks):
        """ファイル → 破棄した変更, through the menu item's action on the accessibility bus (as a
        screen reader's own menu list does it: under Orca here, xdotool's Alt+F never reaches
        the menu bar). Returns what Orca spoke as the window took the keyboard."""
        p = self.program
        item = wait_until(lambda: next((n for n in walk(p.main_window())
                                        if role(n) == "menu item"
                                        and name(n).startswith(DROPPED)), None),
                          what="the menu item 破棄した変更")
        since = self.reader.mark()
        item.queryAction().doAction(0)
        try:
            spoken = self.reader.wait_for_speech(since, speaks)
        except AssertionError:
            for w in p.windows():
                print("window %r %s showing=%s" % (name(w), role(w), showing(w)), flush=True)
                for n in walk(w):
                    if role(n) in ("list", "list item") or p.focused(n):
                        print("   %s %r focused=%s" % (role(n), name(n), p.focused(n)), flush=True)
            raise
        print("破棄した変更: %r" % spoken, flush=True)
        return spoken

    def log_since(self, since):
        with open(self.reader.log, "rb") as f:
            f.seek(since)
            return f.read().decode("utf-8", "replace")

    def dropped_window(self):
        return wait_until(lambda: next((w for w in self.program.windows()
                                        if name(w) == DROPPED and showing(w)), None),
                          what="the window 破棄した変更")

    def entries(self):
        window = self.dropped_window()
        lists = [n for n in walk(window) if role(n) == "list"]
        return [name(e) for e in children(lists[0])] if lists else []

    def test_way_back_is_spoken(self):
        p = self.program
        reader = self.reader

        # Changes typed into 買い物, then a kill once they are in the live draft.
        p.start()
        reader.wait_for_speech(0, "メモ本文")
        p.press(p.editor())
        p.keys("ctrl+End")
        p.type_text("abc")
        wait_until(lambda: p.editor_text().endswith("abc"), what="the typed letters")
        time.sleep(1.5)
        pyatspi.Registry.deregisterEventListener(p.on_showing, "object:state-changed:showing")
        p.process.send_signal(signal.SIGKILL)
        p.process.wait(timeout=30)

        # The question is read in full, the memo's title with it.
        since = reader.mark()
        p.start()
        spoken = reader.wait_for_speech(since, "復元しますか")
        print("question: %r" % spoken, flush=True)
        # The second line goes on in the log's next line, in the same utterance.
        wait_until(lambda: "「買い物」 今日" in self.log_since(since),
                   what="Orca to speak the title and time (log: %r)" % self.log_since(since))
        p.answer(ASK_RESTORE, "いいえ(N)")

        # One entry: read as the list takes the keyboard.
        spoken = self.open_dropped(speaks="異常終了")
        self.assertTrue(any("買い物" in u and "異常終了" in u for u in spoken), spoken)
        # What changed: the line typed into, as it differs from the memo file.
        self.assertTrue(any("変更行 本文 買い物abc" in u for u in spoken), spoken)
        self.assertEqual(len(self.entries()), 1)
        p.keys("Escape")
        wait_until(lambda: not any(name(w) == DROPPED and showing(w) for w in p.windows()),
                   what="the window to close")

        # Two more drops: changes to 買い物 and to a new memo, each left by 新規メモ作成.
        for letters in ("def", "ghi"):
            p.press(p.editor())
            p.keys("ctrl+End")
            p.type_text(letters)
            wait_until(lambda: p.editor_text().endswith(letters), what="the typed letters")
            p.keys("ctrl+n")
            p.answer(ASK_SAVE_CURRENT, "キャンセル")

        # Three entries: the newest read on opening, each other one as the keys reach it.
        spoken = self.open_dropped(speaks="(無題)")
        self.assertTrue(any("新規作成" in u for u in spoken), spoken)
        self.assertEqual(len(self.entries()), 3)
        self.step("Down", speaks="買い物")
        self.step("Down", speaks="異常終了")

        # Delete asks, and the entry goes.
        spoken = self.step("Delete", speaks="削除します")
        p.answer(ASK_REMOVE, "はい(Y)")
        wait_until(lambda: len(self.entries()) == 2, what="two entries left")
        self.assertFalse(any("異常終了" in e for e in self.entries()), self.entries())

        # Return opens the newest once: the window closes and the editor holds it.
        self.step("Up", "Up", speaks="(無題)")
        since = reader.mark()
        p.keys("Return")
        wait_until(lambda: not any(name(w) == DROPPED and showing(w) for w in p.windows()),
                   what="the window to close")
        wait_until(lambda: p.editor_text() == "ghi", what="the opened changes in the editor")
        print("after Return: %r" % reader.speech(since), flush=True)
        self.assertFalse(any(ASK_SAVE_CURRENT in u or "保存しますか" in u
                             for u in reader.speech(since)))

    def test_notice_is_announced_once(self):
        # The state folder can't be made: drafts can't be kept, which the window says, and a
        # screen reader hears once, without a box.
        p = self.program
        with open(os.path.join(p.state.name, "pennroy"), "wb"):
            pass
        since = self.reader.mark()
        p.start()
        self.spoken_once(since, "変更の控えを保存できません")

    def test_guard_notice_is_announced_once(self):
        # No private folder for the one-program guard (the runtime and the cache folder lie in
        # a folder open to all): the window says so, and a screen reader hears it once.
        p = self.program
        shared = os.path.join(p.state.name, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o777)
        p.extra_env = dict(p.extra_env, XDG_RUNTIME_DIR=os.path.join(shared, "run"),
                           XDG_CACHE_HOME=os.path.join(shared, "cache"))
        since = self.reader.mark()
        p.start()
        self.spoken_once(since, "二重起動を防げません")


if __name__ == "__main__":
    unittest.main()
