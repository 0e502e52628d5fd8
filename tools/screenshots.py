"""Pictures of the two windows for the README, into the folder PENNROY_SCREENSHOTS names.

Run by tools/take-screenshots on the real-window harness of tests/e2e; not a test.
"""

import os
import subprocess

from harness import ProgramTest, rich_edit_rtf, wait_until

MEMOS = [
    ("買い物リスト", ["牛乳 2本", "食パン", "卵 1パック", "コーヒー豆（深煎り）"]),
    ("会議メモ 4月", ["議題: 新年度の予定", "・担当の確認", "・次回は来週の火曜日"]),
    ("読書記録", ["三章まで読了。", "続きは週末に。"]),
    ("旅行の準備", ["切符の予約", "宿の確認"]),
]


class Screenshots(ProgramTest):
    folder = os.environ.get("PENNROY_SCREENSHOTS", "")

    def setUp(self):
        self.assertTrue(self.folder, "PENNROY_SCREENSHOTS names no folder")
        super().setUp()
        os.makedirs(self.folder, exist_ok=True)
        p = self.program
        p.write("list", "".join(t + "\r\n" for t, _ in MEMOS).encode("cp932"))
        for title, lines in MEMOS:
            p.write(os.path.join("memo", title), rich_edit_rtf(lines))
        p.start()

    def size_of(self, path):
        return subprocess.run(["identify", "-format", "%wx%h", path], capture_output=True,
                              text=True, check=True, timeout=30).stdout

    def shoot(self, window, file_name):
        path = os.path.join(self.folder, file_name)
        if os.path.exists(path):
            os.remove(path)
        self.program.screenshot(path, window)
        e = window.queryComponent().getExtents(0)
        self.assertEqual(self.size_of(path), "%dx%d" % (e.width, e.height))

    def test_main_window_and_search_window(self):
        p = self.program
        wait_until(lambda: p.title() == MEMOS[0][0], what="the first memo")
        self.shoot(p.main_window(), "main-window.png")

        p.press(p.button("検索"))
        window = p.search_window()
        p.set_text(p.find("text", "検索文字", root=window), "予定")
        p.press(p.find("check box", "全てのメモから検索する", root=window))
        self.shoot(window, "search-window.png")
