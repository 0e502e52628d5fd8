"""Nothing typed is lost to a kill: the program is killed with SIGKILL at random moments while
a person types into the memo, started again, and asked to restore; the editor then holds
everything typed at least a second before the kill, its formats with it, and the memo file is
byte for byte as before."""

import os
import random
import signal
import time

import pyatspi

from harness import ProgramTest, wait_until, xdotool

KILLS = int(os.environ.get("PENNROY_DRAFT_KILLS", "50"))
ASK_RESTORE = "前回保存されなかったメモの変更があります。復元しますか？"
# The memo as a 12-point text: what is typed after it is 12-point too, where the memo's default
# is 10. A draft that lost the formats would bring the letters back at 10 points.
MEMO = (b"{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
        b"{\\fonttbl{\\f0\\fnil\\fcharset128 Tahoma;}}\r\n"
        b"\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs24 start\\par\r\n}\r\n")
LETTERS = "abcdefghijklmnopqrstuvwxyz"


class DraftsSurviveKills(ProgramTest):
    def kill(self):
        p = self.program
        pyatspi.Registry.deregisterEventListener(p.on_showing, "object:state-changed:showing")
        p.process.send_signal(signal.SIGKILL)
        p.process.wait(timeout=30)

    def type_until_killed(self, rng):
        """Types letters one by one at a person's pace and kills the program at a random moment;
        returns the letters with the time each was sent, and the time of the kill."""
        p = self.program
        p.press(p.editor())
        p.keys("ctrl+End")
        typed = []
        began = time.monotonic()
        kill_after = rng.uniform(0.3, 3.5)
        while time.monotonic() - began < kill_after:
            letter = rng.choice(LETTERS)
            xdotool("type", "--delay", "0", letter)
            typed.append((letter, time.monotonic()))
            time.sleep(rng.uniform(0.02, 0.25))
        killed_at = time.monotonic()
        self.kill()
        return typed, killed_at

    def restore(self):
        """Starts the program again and answers はい; without a draft to restore there is no
        question, and the editor shows the memo file."""
        p = self.program
        p.start()
        try:
            p.box(ASK_RESTORE, timeout=5)
        except AssertionError:
            return p.editor_text()
        p.answer(ASK_RESTORE, "はい(Y)")
        return p.editor_text()

    def test_killed_while_typing(self):
        p = self.program
        p.write("list", b"a\r\n")
        p.write(os.path.join("memo", "a"), MEMO)
        seed = int(os.environ.get("PENNROY_DRAFT_SEED", str(random.randrange(1 << 30))))
        print("seed %d, %d kills" % (seed, KILLS), flush=True)
        rng = random.Random(seed)

        p.start()
        text = p.editor_text()
        kept_counts = []
        for kill in range(KILLS):
            typed, killed_at = self.type_until_killed(rng)
            restored = self.restore()
            sent = "".join(letter for letter, _ in typed)
            due = "".join(letter for letter, at in typed if at <= killed_at - 1.0)
            # Everything sent a second before the kill, and no more than was sent.
            self.assertTrue(restored.startswith(text + due),
                            "kill %d: %r lost some of %r" % (kill, restored, due))
            self.assertTrue((text + sent).startswith(restored),
                            "kill %d: %r is not what was typed" % (kill, restored))
            self.assertEqual(p.read(os.path.join("memo", "a")), MEMO, "kill %d" % kill)
            kept_counts.append(len(restored) - len(text) - len(due))
            text = restored
        print("typed after the last second that was kept too: %s" % kept_counts, flush=True)

        # The formats came back with the text: saved under a title of its own, the memo is all
        # 12-point.
        p.set_text(p.title_field(), "restored")
        p.press(p.editor())
        p.keys("ctrl+s")
        p.answer("「restored」として保存します", "OK")
        saved = wait_until(lambda: p.exists(os.path.join("memo", "restored"))
                           and p.read(os.path.join("memo", "restored")), what="the saved memo")
        self.assertIn(b"\\fs24", saved)
        self.assertNotIn(b"\\fs20", saved)
        for line in text.split("\n"):
            self.assertIn(line.encode("ascii"), saved)


if __name__ == "__main__":
    import unittest

    unittest.main()
