"""A machine: one program folder and the memo commands made on it through memo_driver, either
by a program kept running (it read the list at its start and goes on from what it remembers)
or by a program started for the command and closed after it."""

import json
import os
import subprocess

from engines import WAIT, engine_temporary

DRIVER = os.environ.get("PENNROY_MEMO_DRIVER", "")


class CommandFailed(AssertionError):
    pass


class Program:
    """memo_driver on the folder: started as the program starts, then one command a line."""

    def __init__(self, folder):
        if not os.path.exists(DRIVER):
            raise AssertionError("PENNROY_MEMO_DRIVER not set")
        self.process = subprocess.Popen([DRIVER, folder], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, encoding="utf-8")
        try:
            self.read_answer("the start")
        except BaseException:
            self.close()
            raise

    def read_answer(self, what):
        line = self.process.stdout.readline()
        if not line:
            raise AssertionError("memo_driver ended at %s with %s" % (what, self.process.wait()))
        answer = json.loads(line)
        if not answer.pop("ok"):
            raise CommandFailed("%s failed: %s" % (what, answer.get("error")))
        return answer

    def command(self, **order):
        self.process.stdin.write(json.dumps(order, ensure_ascii=False) + "\n")
        self.process.stdin.flush()
        return self.read_answer(json.dumps(order, ensure_ascii=False))

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=WAIT)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.process.stdout.close()


class Machine:
    def __init__(self, name, folder):
        self.name = name
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.program = None

    # -- the program
    def start(self):
        """The program started: it stays running until stop()."""
        self.program = Program(self.folder)

    def stop(self):
        if self.program is not None:
            self.program.close()
            self.program = None

    def command(self, **order):
        if self.program is not None:
            return self.program.command(**order)
        program = Program(self.folder)
        try:
            return program.command(**order)
        finally:
            program.close()

    # -- the memo commands
    def save(self, title, text):
        """Saves the text under the title; returns the title of another version kept first."""
        return self.command(command="save", title=title, text=text)["copy"]

    def edit(self, title, text):
        """Picks the memo and overwrites it with the text."""
        if self.program is not None:
            self.command(command="load", title=title)
            return self.command(command="overwrite", text=text)["copy"]
        program = Program(self.folder)
        try:
            program.command(command="load", title=title)
            return program.command(command="overwrite", text=text)["copy"]
        finally:
            program.close()

    def delete(self, title):
        self.command(command="delete", title=title)

    def rename(self, old, new):
        self.command(command="rename", **{"from": old, "to": new})

    # -- what a program started now finds
    def state(self):
        """(the list as [(title, text or None)], {memo file name: text}) as a program started
        now reads them; the engines' temporary files left out."""
        program = Program(self.folder)
        try:
            memos = [tuple(m) for m in program.command(command="list")["memos"]]
            files = {name: text for name, text in program.command(command="files")["files"].items()
                     if not engine_temporary(name)}
        finally:
            program.close()
        return memos, files
