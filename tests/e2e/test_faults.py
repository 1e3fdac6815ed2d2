"""The program when its surroundings fail: the X server killed under it at
any moment, and termination signals while a message box waits for an answer.
It ends promptly with the right status and leaves nothing running: no box
window, no box helper process."""

import os
import signal
import subprocess
import time
import unittest

from glarescope_session import (FIRST_TITLE, START_QUESTION, SWITCH_QUESTION, GlarescopeSession,
                                art_folder, process_alive)

# How long the program may take to end once the display has gone: it has to
# notice, which on a loaded machine is later than at once.
ENDS_WITHIN = 10.0
FRAMES_BEFORE_KILL = 10


def children(pid):
    """The pids of a process's children (a message box's helper)."""
    result = subprocess.run(["ps", "-o", "pid=", "--ppid", str(pid)], stdout=subprocess.PIPE)
    return [int(field) for field in result.stdout.split()]


# ---- the moments ------------------------------------------------------------
# Each takes the session's options and brings the program to the moment.

def at_start_question(s):
    s.find_window(START_QUESTION)


def in_windowed_frames(s):
    s.wait_frames(FRAMES_BEFORE_KILL)


in_fullscreen_frames = in_windowed_frames


def right_after_f1(s):
    old = s.window
    s.hold_until("F1", lambda: not s.window_ids(FIRST_TITLE) or s.window != old,
                 "the window to go after F1")


def at_switch_question(s):
    s.hold_until("F1", lambda: s.has_window(SWITCH_QUESTION), "the question after F1")
    s.find_window(SWITCH_QUESTION)


# (moment, session options, how to get there)
DISPLAY_DEATHS = [
    ("start-up question", dict(answer=None, wait_for_title=None), at_start_question),
    ("windowed frames", dict(), in_windowed_frames),
    ("fullscreen frames", dict(answer="Yes", screen="800x600x24"), in_fullscreen_frames),
    ("right after F1", dict(screen="800x600x24"), right_after_f1),
    ("the Korvel GL question", dict(), at_switch_question),
]


class DisplayDeathTest(unittest.TestCase):
    def test_the_program_ends_with_status_1_when_its_x_server_is_killed(self):
        for window_manager in (None, "openbox"):
            for moment, options, reach in DISPLAY_DEATHS:
                with self.subTest(moment=moment, window_manager=window_manager):
                    with GlarescopeSession(window_manager=window_manager, **options) as s:
                        reach(s)
                        helpers = children(s.pid)
                        s.xvfb.process.kill()
                        killed = time.monotonic()
                        try:
                            status = s.wait_exit(ENDS_WITHIN)
                        except subprocess.TimeoutExpired:
                            self.fail("still running %.0f s after its display died: %s" %
                                      (ENDS_WITHIN, s.stderr()[-2000:]))
                        took = time.monotonic() - killed
                        self.assertEqual(status, 1, s.stderr()[-2000:])
                        self.assertIn("connection to the X display is broken", s.stderr())
                        for helper in helpers:
                            self.assertTrue(wait_gone(helper), "box helper %d left" % helper)
                        print("%s%s: ended in %.2f s" % (
                            moment, " under openbox" if window_manager else "", took))


def wait_gone(pid, timeout=ENDS_WITHIN):
    deadline = time.monotonic() + timeout
    while process_alive(pid):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


# ---- signals during boxes ------------------------------------------------------

ERROR_CAPTION = "Error"  # the box naming an art file that failed to load


class SignalInBoxTest(unittest.TestCase):
    def ends_cleanly(self, s, caption, signum):
        box = s.find_window(caption)
        helpers = children(s.pid)
        self.assertTrue(helpers, "the box %r has no helper process" % caption)
        os.kill(s.pid, signum)
        self.assertEqual(s.wait_exit(), 0, s.stderr()[-2000:])
        for helper in helpers:
            self.assertTrue(wait_gone(helper), "box helper %d left" % helper)
        s.wait_until(lambda: box not in s.window_names(), "the box %r to go" % caption)

    def test_a_signal_during_a_box_closes_it_and_ends_the_program_with_status_0(self):
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            name = signal.Signals(signum).name
            with self.subTest(box="start-up question", signal=name):
                with GlarescopeSession(answer=None, wait_for_title=None) as s:
                    self.ends_cleanly(s, START_QUESTION, signum)
            with self.subTest(box="art error", signal=name):
                with art_folder(remove=["Halo3.bmp"]) as (directory, binary):
                    with GlarescopeSession(cwd=directory, binary=binary,
                                           wait_for_title=None) as s:
                        self.ends_cleanly(s, ERROR_CAPTION, signum)


if __name__ == "__main__":
    unittest.main()
