"""The Japanese input scenarios again with Mozc, whose converter runs only for an ordinary user:
the whole session runs as nobody (run-e2e-as-nobody)."""

import test_keyboard


class MozcInput(test_keyboard.JapaneseInput):
    engine = "mozc-jp"
    # Mozc takes Ctrl+T, Ctrl+S and Ctrl+N itself during a composition: Ctrl+T turns it into
    # half-width letters, and Mozc commits it on its own before the keys end; a Return after
    # them would be a plain line break.
    commit_after_shortcuts = (None, ())
