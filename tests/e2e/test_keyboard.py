"""The keyboard: Japanese typed through a real input method (ibus with Anthy; Mozc, which needs
an ordinary user, in mozc_as_user.py) commits once in each field while the program's shortcuts
wait for an open composition; the editor's redo keys."""

import os
import time
import unittest

from harness import ProgramTest, rich_edit_rtf, showing, text_of, wait_until
from inputmethod import InputMethod

TITLE = "一つ目"
LIST_BYTES = (TITLE + "\r\n").encode("cp932")


def start_with_one_memo(p):
    """Starts the program on a folder with the one memo TITLE, whose body is 本文."""
    p.write("list", LIST_BYTES)
    p.write(os.path.join("memo", TITLE), rich_edit_rtf(["本文"]))
    p.start()


class JapaneseInput(ProgramTest):
    engine = "anthy"
    # Anthy leaves Ctrl+T, Ctrl+S and Ctrl+N to the program; the composition stays as typed,
    # and is converted and committed as ever: what it commits, with which keys.
    commit_after_shortcuts = ("日本語", ("space", "Return"))

    @classmethod
    def setUpClass(cls):
        cls.input_method = InputMethod(cls.engine)
        cls.saved_env = {}
        for key, value in cls.input_method.start().items():
            cls.saved_env[key] = os.environ.get(key)
            os.environ[key] = value

    @classmethod
    def tearDownClass(cls):
        for key, value in cls.saved_env.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
        cls.input_method.stop()

    def setUp(self):
        super().setUp()
        p = self.program
        start_with_one_memo(p)
        wait_until(lambda: p.title() == TITLE, what="the first memo")

    def compose(self, field):
        """Clicks into the field, empties it and types にほんご, leaving the composition open."""
        p = self.program
        p.press(field)
        p.set_text(field, "")
        p.type_text("nihongo")

    def convert_and_commit(self, field, committed="日本語", keys=("space", "Return")):
        """Converts and commits; committed None takes whatever the engine made of the
        composition, once it is in the field."""
        p = self.program
        p.keys(*keys)
        if committed is None:
            committed = wait_until(lambda: text_of(field), what="a commit in %s" % field.name)
        wait_until(lambda: text_of(field) == committed, what="%r in %s" % (committed, field.name))
        # Committed once, and the committing Return added no line break.
        time.sleep(0.5)
        self.assertEqual(text_of(field), committed)
        self.assertNotIn("\n", committed)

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
            # As commands they would open the count box, save a memo and start a new one.
            p.keys("ctrl+t", "ctrl+s", "ctrl+n")
            self.convert_and_commit(field, *self.commit_after_shortcuts)
            self.assertEqual([w.name for w in p.windows() if showing(w)], ["Pennroy"])
            self.assertEqual(sorted(os.listdir(p.path("memo"))), [TITLE])
            self.assertEqual(p.read("list"), list_before)

        # With the composition committed the keys are commands again.
        p.keys("ctrl+t")
        p.answer("%d文字です" % len(p.editor_text()), "OK")

    def test_only_committed_text_changes_the_memo(self):
        p = self.program
        editor = p.editor()
        p.press(editor)
        p.keys("ctrl+End")
        p.type_text("nihongo")
        p.keys("Escape")
        wait_until(lambda: p.editor_text() == "本文", what="the composition cancelled")
        # An unchanged memo makes way for a new one without a question.
        p.keys("ctrl+n")
        wait_until(lambda: p.title() == "", what="a new memo")
        self.assertEqual([w.name for w in p.windows() if showing(w)], ["Pennroy"])

        self.compose(editor)
        self.convert_and_commit(editor)
        p.keys("ctrl+n")
        p.answer("メモが変更されています。現在のメモを保存しますか？", "キャンセル")


class RedoKeys(ProgramTest):
    def setUp(self):
        super().setUp()
        p = self.program
        start_with_one_memo(p)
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
