"""A session leaves nothing behind: no Xvfb, window manager, program or
scratch folder, nor the folder of changed art it ran in, whether its program
fails to start, never shows its window, or the test process is interrupted by
SIGTERM or SIGINT."""

import json
import os
import signal
import subprocess
import sys
import unittest

from glarescope_session import TIMEOUT, GlarescopeSession, art_folder, process_alive

SHORT = 3.0  # seconds a failing session waits for its window

# A test process that opens a session in a folder of art, says what it
# started and waits for its program to end, which only a signal makes it stop doing.
HOLDER = """
import json, sys
sys.path.insert(0, %r)
from glarescope_session import GlarescopeSession, art_folder
with art_folder() as (art, binary), \\
        GlarescopeSession(cwd=art, binary=binary, window_manager=%r) as s:
    print(json.dumps(dict(display=s.display, folders=[s.scratch, art], pids=[
        s.xvfb.process.pid, s.pid] + ([s.wm.process.pid] if s.wm else []))), flush=True)
    s.wait_exit(timeout=600)
"""


def leftovers(display, folders, pids):
    """What is left of a session: running processes, the display's socket
    (which its X server removes as it ends), folders."""
    left = ["process %d" % pid for pid in pids if process_alive(pid)]
    if os.path.exists("/tmp/.X11-unix/X%s" % display.lstrip(":")):
        left.append("the socket of display %s" % display)
    return left + [folder for folder in folders if os.path.exists(folder)]


def session_leftovers(s, *folders):
    pids = [p.pid for p in (s.xvfb.process, s.process, s.wm and s.wm.process) if p]
    return leftovers(s.display, [s.scratch] + list(folders), pids)


class FailedStart(unittest.TestCase):
    def test_a_session_that_cannot_start_ends_everything(self):
        cases = [  # (case, session options, what __enter__ raises)
            ("the program exits at once", dict(binary="/bin/false"), RuntimeError),
            ("... under a window manager",
             dict(binary="/bin/false", window_manager="openbox"), RuntimeError),
            ("the start-up question is left unanswered", dict(answer=None), TimeoutError),
        ]
        for case, options, error in cases:
            with self.subTest(case):
                s = GlarescopeSession(timeout=SHORT, **options)
                with self.assertRaises(error):
                    with s:
                        self.fail("the session started")
                self.assertIsNotNone(s.process, "the program was never started")
                self.assertEqual(session_leftovers(s), [])

    def test_a_failed_start_in_a_folder_of_art_removes_the_folder(self):
        with self.assertRaises(RuntimeError):
            with art_folder(binary="/bin/false") as (art, binary):
                s = GlarescopeSession(cwd=art, binary=binary, timeout=SHORT)
                with s:
                    self.fail("the session started")
        self.assertEqual(session_leftovers(s, art), [])


class SignalledTestProcess(unittest.TestCase):
    def test_a_signal_to_the_test_process_ends_everything(self):
        here = os.path.dirname(os.path.abspath(__file__))
        for sig, window_manager in ((signal.SIGTERM, "openbox"), (signal.SIGINT, None)):
            with self.subTest(signal=sig.name, window_manager=window_manager):
                holder = subprocess.Popen(
                    [sys.executable, "-c", HOLDER % (here, window_manager)],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    line = holder.stdout.readline()
                    if not line:
                        self.fail("no session: %s" % holder.communicate(timeout=TIMEOUT)[1])
                    started = json.loads(line)
                    self.assertEqual(leftovers(**started), [
                        "process %d" % pid for pid in started["pids"]] + [
                        "the socket of display %s" % started["display"]] + started["folders"])
                    holder.send_signal(sig)
                    holder.wait(timeout=TIMEOUT)
                    self.assertEqual(leftovers(**started), [])
                finally:
                    holder.kill()
                    holder.communicate()


if __name__ == "__main__":
    unittest.main()
