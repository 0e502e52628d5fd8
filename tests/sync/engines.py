"""Two program folders kept in step by a real synchronising engine, on loopback only.

Syncthing: two instances in homes of their own, each knowing the other device by its id at an
explicit 127.0.0.1 address; discovery, relays, NAT traversal, usage and crash reporting and
upgrades switched off, the API key and ports fixed in each instance's configuration (free ports
taken at the start, so that parallel runs don't meet). Nothing scans by itself (no watcher, no
periodic rescan): a sync is scans through the REST API until both folders hold the same files
and both instances say nothing is needed. "Offline" is each device pausing the other.

Unison: one-shot runs between the two folders, with a home of their own for the archives.
"""

import hashlib
import http.client
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

WAIT = 60.0
# What an engine keeps in the synchronised folder for itself: not the program's.
ENGINE_ENTRIES = {".stfolder", ".stignore", ".stversions"}


def engine_temporary(name):
    """A file an engine writes before renaming it over the name; Syncthing leaves one behind
    when a pull was cut short, and takes it up again at the next."""
    return ((name.startswith(".syncthing.") or name.startswith("~syncthing~"))
            and name.endswith(".tmp")) or name.startswith(".unison.")


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(condition, timeout=WAIT, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(0.05)


def tree(folder, ignored=()):
    """Every file below the folder, by relative path, as a digest of its bytes; the engines' own
    entries and the ignored names of the folder itself left out."""
    files = {}
    for root, dirs, names in os.walk(folder):
        dirs[:] = [d for d in dirs if d not in ENGINE_ENTRIES]
        for name in names:
            if (name in ENGINE_ENTRIES or engine_temporary(name)
                    or (root == folder and name in ignored)):
                continue
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return files


class Syncthing:
    """One Syncthing instance on loopback."""

    def __init__(self, home, binary="syncthing"):
        self.home = home
        self.binary = binary
        self.api_key = secrets.token_hex(16)
        self.gui_port = free_port()
        self.listen_port = free_port()
        self.process = None
        env = self.environment()
        out = subprocess.run([binary, "generate", "--home=" + home, "--no-default-folder"],
                             env=env, capture_output=True, text=True, timeout=WAIT, check=True)
        self.device_id = next(line.split(":", 1)[1].strip()
                              for line in (out.stdout + out.stderr).splitlines()
                              if "Device ID:" in line)

    def environment(self):
        env = dict(os.environ, HOME=self.home, STNOUPGRADE="1", STNODEFAULTFOLDER="1",
                   STNORESTART="1")
        for proxy in ("http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                      "ALL_PROXY"):
            env.pop(proxy, None)
        return env

    def configure(self, other, folder_id, folder, dials):
        """The configuration file: this device, the other (at its loopback address when this
        one dials), the one shared folder; every way to reach beyond loopback off."""
        device = ('<device id="{id}" name="{name}" compression="metadata" introducer="false">'
                  "<address>{address}</address><paused>false</paused>"
                  "<autoAcceptFolders>false</autoAcceptFolders></device>")
        config = f"""<configuration version="36">
    <folder id="{folder_id}" label="{folder_id}" path="{folder}" type="sendreceive"
            rescanIntervalS="0" fsWatcherEnabled="false" ignorePerms="false"
            autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id="{self.device_id}"></device>
        <device id="{other.device_id}"></device>
        <minDiskFree unit="%">0</minDiskFree>
        <maxConflicts>-1</maxConflicts>
        <markerName>.stfolder</markerName>
    </folder>
    {device.format(id=self.device_id, name="self", address="dynamic")}
    {device.format(id=other.device_id, name="other",
                   address="tcp://127.0.0.1:%d" % other.listen_port if dials
                   else "dynamic")}
    <gui enabled="true" tls="false" debugging="false">
        <address>127.0.0.1:{self.gui_port}</address>
        <apikey>{self.api_key}</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:{self.listen_port}</listenAddress>
        <globalAnnounceServer></globalAnnounceServer>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <stunServer></stunServer>
        <urAccepted>-1</urAccepted>
        
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
        <announceLANAddresses>false</announceLANAddresses>
        <setLowPriority>false</setLowPriority>
    </options>
</configuration>
"""
        with open(os.path.join(self.home, "config.xml"), "w", encoding="utf-8") as f:
            f.write(config)

    def start(self):
        self.log = open(os.path.join(self.home, "syncthing.log"), "wb")
        self.process = subprocess.Popen(
            [self.binary, "serve", "--home=" + self.home, "--no-browser", "--no-restart",
             "--no-upgrade", "--no-default-folder", "--skip-port-probing"],
            env=self.environment(), stdout=self.log, stderr=subprocess.STDOUT,
            # Syncthing runs its work in a child of the process started: the two are stopped
            # together.
            start_new_session=True)
        wait_until(self.answers, what="Syncthing's API on port %d" % self.gui_port)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        if self.process is not None:
            self.log.close()

    def log_text(self):
        with open(os.path.join(self.home, "syncthing.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def request(self, method, path, **query):
        if self.process.poll() is not None:
            raise AssertionError("Syncthing ended with %d:\n%s"
                                 % (self.process.returncode, self.log_text()))
        connection = http.client.HTTPConnection("127.0.0.1", self.gui_port, timeout=WAIT)
        try:
            url = path + ("?" + urllib.parse.urlencode(query) if query else "")
            connection.request(method, url, headers={"X-API-Key": self.api_key})
            response = connection.getresponse()
            body = response.read()
            if response.status != 200:
                raise AssertionError("%s %s: %d %s" % (method, url, response.status, body))
            return json.loads(body) if body.strip() else None
        finally:
            connection.close()

    def answers(self):
        try:
            return self.request("GET", "/rest/system/ping").get("ping") == "pong"
        except (OSError, http.client.HTTPException):
            return False

    def connected(self, other):
        connections = self.request("GET", "/rest/system/connections")["connections"]
        return connections.get(other.device_id, {}).get("connected", False)


class SyncthingPair:
    """Two machines' program folders shared through two Syncthing instances."""

    name = "Syncthing"

    def __init__(self, folder_a, folder_b, binary="syncthing", ignored=()):
        """ignored: names in the program folder that stay on their machine (the program's own
        executable, say)."""
        self.temp = tempfile.TemporaryDirectory(prefix="pennroy-syncthing-")
        self.folders = (folder_a, folder_b)
        self.ignored = set(ignored)
        self.folder_id = "pennroy-" + secrets.token_hex(4)
        self.instances = (Syncthing(os.path.join(self.temp.name, "a"), binary),
                          Syncthing(os.path.join(self.temp.name, "b"), binary))
        a, b = self.instances
        # Only B dials: two devices that dial each other at the same moment (both resumed)
        # may each wait 20 s for the other's hello on the connection it didn't keep. With no
        # discovery, A has no address to dial and takes B's connection.
        a.configure(b, self.folder_id, folder_a, dials=False)
        b.configure(a, self.folder_id, folder_b, dials=True)
        for folder in self.folders:
            os.makedirs(os.path.join(folder, ".stfolder"), exist_ok=True)
            with open(os.path.join(folder, ".stignore"), "w", encoding="utf-8") as f:
                f.write("".join("/%s\n" % name for name in sorted(self.ignored)))
        self.connected = True

    def start(self):
        for instance in self.instances:
            instance.start()
        self.wait_connected()
        self.sync()

    def stop(self):
        for instance in self.instances:
            instance.stop()
        self.temp.cleanup()

    def wait_connected(self):
        a, b = self.instances
        wait_until(lambda: a.connected(b) and b.connected(a), what="the two devices to connect")

    def disconnect(self):
        """Each device pauses the other: what one machine does meanwhile stays on it."""
        a, b = self.instances
        for instance, other in ((a, b), (b, a)):
            instance.request("POST", "/rest/system/pause", device=other.device_id)
        wait_until(lambda: not a.connected(b) and not b.connected(a),
                   what="the two devices to part")
        self.connected = False

    def reconnect(self):
        a, b = self.instances
        for instance, other in ((a, b), (b, a)):
            instance.request("POST", "/rest/system/resume", device=other.device_id)
        self.wait_connected()
        self.connected = True

    def settled(self, instance, other):
        status = instance.request("GET", "/rest/db/status", folder=self.folder_id)
        if status["state"] != "idle" or status["needTotalItems"] != 0:
            return False
        completion = instance.request("GET", "/rest/db/completion", folder=self.folder_id,
                                      device=other.device_id)
        return completion["completion"] == 100 and completion["needItems"] == 0

    def sync(self):
        """Both folders scanned until they hold the same files and neither instance needs
        anything: conflict copies an engine makes are scanned and sent on in turn."""
        a, b = self.instances
        if not self.connected:
            # Each machine's engine has seen its own changes before the two meet again, as a
            # watching one would have.
            self.scan()
            self.reconnect()

        def in_step():
            self.scan()
            return (self.settled(a, b) and self.settled(b, a)
                    and tree(self.folders[0], self.ignored) == tree(self.folders[1], self.ignored))

        wait_until(in_step, what="the two folders in step through Syncthing")

    def scan(self):
        for instance in self.instances:
            # Returns once the scan is done.
            instance.request("POST", "/rest/db/scan", folder=self.folder_id)

    def report(self):
        return "\n".join(i.log_text() for i in self.instances)


class UnisonPair:
    """Two machines' program folders reconciled by one-shot Unison runs."""

    name = "Unison"
    # Conflicting changes settled for the newer file, the other one kept as a copy.
    OPTIONS = ["-batch", "-auto", "-prefer", "newer", "-copyonconflict"]

    def __init__(self, folder_a, folder_b, binary="unison", options=None):
        self.binary = binary
        self.temp = tempfile.TemporaryDirectory(prefix="pennroy-unison-")
        self.folders = (folder_a, folder_b)
        self.options = self.OPTIONS if options is None else options
        self.connected = True
        self.runs = []

    def start(self):
        self.sync()

    def stop(self):
        self.temp.cleanup()

    def disconnect(self):
        # Nothing runs between two runs: the machines are apart until the next one.
        self.connected = False

    def reconnect(self):
        self.connected = True

    def run(self):
        env = dict(os.environ, HOME=self.temp.name, UNISON=os.path.join(self.temp.name, "unison"))
        done = subprocess.run([self.binary, *self.folders, *self.options], env=env,
                              capture_output=True, text=True, timeout=WAIT, check=False)
        self.runs.append(done)
        if done.returncode >= 2:
            raise AssertionError("unison failed with %d:\n%s%s"
                                 % (done.returncode, done.stdout, done.stderr))
        return done

    def sync(self):
        """Runs until the folders hold the same files (a copy kept of a conflict is made on
        one side and goes to the other at the next run), or until a run leaves something
        skipped."""
        self.connected = True
        for _ in range(4):
            done = self.run()
            if tree(self.folders[0]) == tree(self.folders[1]) or done.returncode == 1:
                return
        raise AssertionError("Unison left the folders apart:\n" + self.report())

    def skipped(self):
        """Whether the last run left a conflict unsettled."""
        return self.runs[-1].returncode == 1

    def report(self):
        return "\n".join(r.stdout + r.stderr for r in self.runs)


def engine_binary(name):
    path = shutil.which(name)
    if path is None:
        # ./test installs the engines: a missing one is a broken setup, not a skip.
        print("%s is not installed" % name, file=sys.stderr)
        raise AssertionError(name + " is not installed")
    return path
