"""A Japanese input method for the scenarios: an ibus daemon on the session bus with one engine
(Anthy or Mozc) that starts in Hiragana, its settings and bus file in a folder of its own."""

import glob
import os
import pwd
import shutil
import subprocess
import tempfile

from harness import WAIT, wait_until

# Anthy's engine is a Python script started from PATH; another Python first on it lacks the gi
# module, and the daemon then cannot even list the engine.
SYSTEM_PATH = "/usr/bin:/bin:/usr/sbin:/sbin"

# Mozc's ibus engine reads its settings here; by default it starts in direct input.
MOZC_SETTINGS = """engines {
  name: "mozc-jp"
  longname: "Mozc"
  layout: "default"
  layout_variant: ""
  layout_option: ""
  rank: 80
}
active_on_launch: True
"""


class InputMethod:
    def __init__(self, engine):
        """engine: the ibus engine's name, "anthy" or "mozc-jp"."""
        self.engine = engine
        self.home = tempfile.TemporaryDirectory(prefix="pennroy-e2e-ibus-")
        self.env = dict(os.environ)
        self.env["PATH"] = SYSTEM_PATH
        # The daemon's bus file and the settings live here, not in the user's own folders.
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.home.name, "config")
        self.env["XDG_CACHE_HOME"] = os.path.join(self.home.name, "cache")
        # Settings in a file there, read by the engine itself: the settings service of the
        # session would keep them in the user's own folder.
        self.env["GSETTINGS_BACKEND"] = "keyfile"

    def run(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=WAIT,
                              check=False)

    def prepare_anthy(self):
        # Anthy learns the chosen candidates in the home folder the password file names;
        # without them every run converts alike.
        for record in glob.glob(os.path.join(pwd.getpwuid(os.getuid()).pw_dir,
                                             ".anthy", "last-record*")):
            os.remove(record)
        self.run("gsettings", "set", "org.freedesktop.ibus.engine.anthy.common", "input-mode",
                 "0")

    def prepare_mozc(self):
        if os.getuid() == 0:
            raise AssertionError("Mozc's converter refuses to run as root")
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "mozc")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "ibus_config.textproto"), "w") as f:
            f.write(MOZC_SETTINGS)

    def start(self):
        if self.engine == "anthy":
            self.prepare_anthy()
        else:
            self.prepare_mozc()
        daemon = self.run("ibus-daemon", "--daemonize", "--replace", "--panel=disable",
                          "--cache=refresh")
        if daemon.returncode != 0:
            raise AssertionError("ibus-daemon did not start: " + daemon.stderr)

        def engine_chosen():
            self.run("ibus", "engine", self.engine)
            return self.run("ibus", "engine").stdout.strip() == self.engine

        wait_until(engine_chosen, what="the ibus engine " + self.engine)
        address = self.run("ibus", "address").stdout.strip()
        # What a program started from here needs to reach the daemon.
        return {"QT_IM_MODULE": "ibus", "IBUS_ADDRESS": address,
                "XDG_CONFIG_HOME": self.env["XDG_CONFIG_HOME"]}

    def stop(self):
        self.run("ibus", "exit")
        shutil.rmtree(self.home.name, ignore_errors=True)
