"""The scenarios with two Syncthing instances on loopback."""

import unittest

from engines import SyncthingPair, engine_binary
from scenarios import Scenarios


class WithSyncthing(Scenarios, unittest.TestCase):
    def engine_pair(self, folder_a, folder_b):
        return SyncthingPair(folder_a, folder_b, engine_binary("syncthing"))


if __name__ == "__main__":
    unittest.main()
