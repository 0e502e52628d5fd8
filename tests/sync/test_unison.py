"""The scenarios with Unison runs between the two folders: conflicts settled for the newer file,
the other kept as a copy."""

import unittest

from engines import UnisonPair, engine_binary
from scenarios import BASE, Scenarios, TwoMachines


class WithUnison(Scenarios, unittest.TestCase):
    def engine_pair(self, folder_a, folder_b):
        return UnisonPair(folder_a, folder_b, engine_binary("unison"))


class WithUnisonsDefaults(TwoMachines, unittest.TestCase):
    """Unison asked nothing but to run unattended: a file changed on both machines is skipped,
    at this run and every later one, and each machine goes on with its own version."""

    def engine_pair(self, folder_a, folder_b):
        return UnisonPair(folder_a, folder_b, engine_binary("unison"), ["-batch"])

    def test_an_edit_on_both_machines_stays_on_each(self):
        self.engine.disconnect()
        self.a.edit("共通", "Aで直した")
        self.b.edit("共通", "Bで直した")
        for _ in range(2):
            self.engine.sync()
            self.assertTrue(self.engine.skipped(), self.engine.report())
            self.assertIn("skipped: memo/共通", self.engine.runs[-1].stdout
                          + self.engine.runs[-1].stderr)
        self.check([BASE["予定"], "Aで直した"], machines=[self.a])
        self.check([BASE["予定"], "Bで直した"], machines=[self.b])
        self.assertEqual(dict(self.a.state()[0])["共通"], "Aで直した")
        self.assertEqual(dict(self.b.state()[0])["共通"], "Bで直した")


if __name__ == "__main__":
    unittest.main()
