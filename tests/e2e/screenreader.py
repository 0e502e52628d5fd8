"""Orca, the screen reader, running beside the program: its speech is read from its debug log,
with speech-dispatcher on a silent audio output. Everything it writes lives in a folder of its
own, which stands in for its home, and it runs beside any Orca the same user has running: a
developer who uses one runs the tests too."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi

from harness import WAIT, ProgramTest, children, name, rich_edit_rtf, role, showing, wait_until

# Orca's debug log is block-buffered and Orca ignores SIGTERM while idle: this wrapper opens
# the log line-buffered, so that every utterance is on disk as soon as it is spoken.
WRAPPER = r"""
import builtins, runpy, sys
log = sys.argv[1]
plain_open = builtins.open
def line_buffered_open(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode or file == log and "a" in mode:
        return plain_open(file, mode, 1, encoding="utf-8")
    return plain_open(file, mode, *args, **kwargs)
builtins.open = line_buffered_open
# Orca refuses to start while the user runs another Orca, which it looks for with pgrep over all
# of the user's processes. This one runs in a session of its own with a D-Bus session and an
# accessibility bus of its own: only an Orca of its own session stands in its way.
import subprocess
plain_popen = subprocess.Popen
def own_session_popen(command, *args, **kwargs):
    if isinstance(command, str) and command.startswith("pgrep -u ") and command.endswith(" -x orca"):
        command = "pgrep -s 0 -x orca"
    return plain_popen(command, *args, **kwargs)
subprocess.Popen = own_session_popen
sys.argv = ["orca", "--debug-file=" + log, "--disable=braille", "--disable=main-window",
            "--disable=splash-window"]
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""

SPEECH = " - SPEECH OUTPUT: "


def orcas_of_this_user():
    """The pids of the processes named orca that this user runs."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                           stdout=subprocess.PIPE, text=True, check=False).stdout
    return {int(pid) for pid in found.split()}


def start_decoy_orca(folder):
    """A process named orca of this user that is not the test's Orca, as a developer's own
    screen reader would be; the caller ends it."""
    decoy = os.path.join(folder, "orca")
    os.symlink(shutil.which("sleep"), decoy)
    return subprocess.Popen([decoy, "600"], start_new_session=True)


class ScreenReader:
    def __init__(self, decoy=None):
        """decoy: the pid of a process named orca that the test itself runs for this user."""
        self.home = tempfile.TemporaryDirectory(prefix="pennroy-orca-")
        self.log = os.path.join(self.home.name, "orca.log")
        self.output = os.path.join(self.home.name, "orca.out")
        self.process = None
        self.decoy = decoy

    def start(self):
        home = self.home.name
        config = os.path.join(home, ".config", "speech-dispatcher")
        shutil.copytree("/etc/speech-dispatcher", config, symlinks=True)
        conf = os.path.join(config, "speechd.conf")
        with open(conf, encoding="utf-8") as f:
            lines = [l for l in f.read().splitlines() if not l.lstrip().startswith("AudioOutputMethod")]
        lines.append('AudioOutputMethod "libao"')
        with open(conf, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        with open(os.path.join(home, ".libao"), "w", encoding="utf-8") as f:
            f.write("default_driver=null\n")
        runtime = os.path.join(home, "run")
        os.mkdir(runtime, 0o700)
        wrapper = os.path.join(home, "orca_wrapper.py")
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write(WRAPPER)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        env.pop("QT_QPA_PLATFORM", None)
        others = orcas_of_this_user() - {self.decoy}
        with open(self.output, "wb") as output:
            self.process = subprocess.Popen(["/usr/bin/python3", wrapper, self.log], env=env,
                                            stdout=output, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        self.others = others
        wait_until(self.on_the_bus, timeout=30, what="Orca on the accessibility bus")
        # Orca has loaded its scripts once it writes speech; give it its first words.
        wait_until(lambda: os.path.exists(self.log) and os.path.getsize(self.log) > 0,
                   timeout=30, what="Orca's log")
        time.sleep(1.0)

    def on_the_bus(self):
        if self.process.poll() is not None:
            with open(self.output, encoding="utf-8", errors="replace") as f:
                said = f.read().strip()
            if self.others:
                # Another Orca of the user's own, not the test's, and this Orca would not run
                # beside it after all: nothing about the program can be learnt here.
                raise unittest.SkipTest("Orca did not start beside the user's Orca (pids %s): %s"
                                        % (sorted(self.others), said))
            raise AssertionError("Orca ended at start with %d: %s"
                                 % (self.process.returncode, said))
        return any(name(app).lower() == "orca" for app in children(pyatspi.Registry.getDesktop(0)))

    def mark(self):
        """Where the log stands now: speech() from here gives what is spoken after it."""
        return os.path.getsize(self.log)

    def speech(self, since=0):
        """The utterances written since the mark, in order."""
        with open(self.log, "rb") as f:
            f.seek(since)
            text = f.read().decode("utf-8", "replace")
        # Each line: HH:MM:SS.us - SPEECH OUTPUT: 'the words'{the voice's settings}
        spoken = []
        for line in text.splitlines():
            if SPEECH in line:
                utterance = line.split(SPEECH, 1)[1].strip()
                if utterance.endswith("}") and "'{" in utterance:
                    utterance = utterance.rsplit("{", 1)[0]
                if utterance[:1] in ("'", '"') and utterance[-1:] == utterance[:1]:
                    utterance = utterance[1:-1]
                spoken.append(utterance)
        return spoken

    def wait_for_speech(self, since, wanted, timeout=WAIT):
        """Waits until an utterance after the mark holds the text; returns them all."""
        return wait_until(lambda: (lambda s: s if any(wanted in u for u in s) else None)(
            self.speech(since)), timeout, "Orca to speak %r (spoke %r)" % (wanted, self.speech(since)))

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            # Orca ignores SIGTERM while idle; its log is on disk line by line already.
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=WAIT)
        # Orca started speech-dispatcher, which leaves Orca's process group; its pid file is in
        # the runtime folder given to Orca.
        pid_file = os.path.join(self.home.name, "run", "speech-dispatcher", "pid",
                                "speech-dispatcher.pid")
        try:
            with open(pid_file, encoding="ascii") as f:
                os.kill(int(f.read().strip()), signal.SIGKILL)
        except (OSError, ValueError):
            pass
        if os.environ.get("PENNROY_ORCA_LOG"):
            shutil.copy(self.log, os.environ["PENNROY_ORCA_LOG"])
        self.home.cleanup()


class ScreenReaderTest(ProgramTest):
    """A program folder with the memos TITLES (list and files), and Orca running for the test
    beside an Orca of the user's own, as a developer who uses one runs the tests."""

    TITLES = ["買い物", "メモ"]

    def setUp(self):
        super().setUp()
        decoy_folder = tempfile.TemporaryDirectory(prefix="pennroy-decoy-")
        self.addCleanup(decoy_folder.cleanup)
        decoy = start_decoy_orca(decoy_folder.name)
        self.addCleanup(decoy.wait)
        self.addCleanup(decoy.kill)
        self.reader = ScreenReader(decoy=decoy.pid)
        self.addCleanup(self.reader.stop)
        self.reader.start()
        p = self.program
        p.write("list", "".join(t + "\r\n" for t in self.TITLES).encode("cp932"))
        for title in self.TITLES:
            p.write(os.path.join("memo", title), rich_edit_rtf(["本文 " + title]))

    def step(self, *keys, speaks):
        """Presses the keys and waits until Orca has spoken the text; returns what it spoke."""
        since = self.reader.mark()
        self.program.keys(*keys)
        spoken = self.reader.wait_for_speech(since, speaks)
        print("%s: %r" % (" ".join(keys), spoken), flush=True)
        return spoken

    def spoken_once(self, since, text):
        """Waits until Orca has spoken the text after the mark, then a while longer: it was
        spoken once, and no box showed."""
        try:
            self.reader.wait_for_speech(since, text)
        finally:
            print("spoken: %r" % self.reader.speech(since), flush=True)
        time.sleep(3)
        spoken = self.reader.speech(since)
        self.assertEqual(sum(text in u for u in spoken), 1, spoken)
        self.assertFalse(any(role(w) == "alert" and showing(w) for w in self.program.windows()))
