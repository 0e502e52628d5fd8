"""The keyboard: Japanese typed through a real input method (ibus with Anthy) commits once in
each field while the program's shortcuts wait for an open composition; the editor's redo keys."""

import os
import time
import unittest

from harness import ProgramTest, rich_edit_rtf, showing, text_of, wait_until
from inputmethod import Anthy

TITLE = "一つ目"
LIST_BYTES = (TITLE + "\r\n").encode("cp932")


class JapaneseInput(ProgramTest):
    @classmethod
    def setUpClass(cls):
        cls.anthy = Anthy()
        cls.saved_env = {}
        for key, value in cls.anthy.start().items():
            cls.saved_env[key] = os.environ.get(key)
            os.environ[key] = value

    @classmethod
    def tearDownClass(cls):
        for key, value in cls.saved_env.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
        cls.anthy.stop()

    def setUp(self):
        super().setUp()
        p = self.program
        p.write("list", LIST_BYTES)
        p.write(os.path.join("memo", TITLE), rich_edit_rtf(["本文"]))
        p.start()
        wait_until(lambda: p.title() == TITLE, what="the first memo")

    def compose(self, field):
        """Clicks into the field, empties it and types にほんご, leaving the composition open."""
        p = self.program
        p.press(field)
        p.set_text(field, "")
        p.type_text("nihongo")

    def convert_and_commit(self, field):
        p = self.program
        p.keys("space")
        p.keys("Return")
        wait_until(lambda: text_of(field) == "日本語", what="日本語 in %s" % field.name)
        # Committed once, and the committing Return added no line break.
        time.sleep(0.5)
        self.assertEqual(text_of(field), "日本語")

    def test_conversion_commits_once_in_title_editor_and_search_field(self):
        p = self.program
        for field in (p.title_field(), p.editor()):
            self.compose(field)
            self.convert_and_commit(field)

        p.press(p.button("検索"))
        window = p.search_window()
        field = p.find("text", "検索文字", root=window)
        self.compose(field)
        self.convert_and_commit(field)

    def test_shortcuts_wait_while_a_composition_is_open(self):
        p = self.program
        list_before = p.read("list")
        for field in (p.title_field(), p.editor()):
            self.compose(field)
            # Anthy leaves these keys to the program: the count box, a save, a new memo.
            p.keys("ctrl+t", "ctrl+s", "ctrl+n")
            self.convert_and_commit(field)
            self.assertEqual([w.name for w in p.windows() if showing(w)], ["Pennroy"])
            self.assertEqual(sorted(os.listdir(p.path("memo"))), [TITLE])
            self.assertEqual(p.read("list"), list_before)

        # With the composition committed the keys are commands again.
        p.keys("ctrl+t")
        p.answer("3文字です", "OK")


class RedoKeys(ProgramTest):
    def setUp(self):
        super().setUp()
        p = self.program
        p.write("list", LIST_BYTES)
        p.write(os.path.join("memo", TITLE), rich_edit_rtf(["本文"]))
        p.start()
        wait_until(lambda: p.editor_text() == "本文", what="the first memo")

    def test_ctrl_y_and_ctrl_shift_z_redo_in_the_editor(self):
        p = self.program
        p.press(p.editor())
        p.keys("ctrl+End")
        p.type_text("abc")
        wait_until(lambda: p.editor_text() == "本文abc", what="the typed text")
        for redo in ("ctrl+y", "ctrl+shift+z"):
            p.keys("ctrl+z")
            wait_until(lambda: p.editor_text() == "本文", what="the typing undone")
            p.keys(redo)
            wait_until(lambda: p.editor_text() == "本文abc", what="%s to redo it" % redo)


if __name__ == "__main__":
    unittest.main()
