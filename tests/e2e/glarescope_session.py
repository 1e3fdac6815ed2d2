"""What the end-to-end tests share. The session itself (GlarescopeSession,
its options and Image) lives in tools/xsession.py, which tools/snapshot.py
and the bench use too; it is re-exported here. Beside it: where screenshots
go, the sanitizer build, and copies of Art/ with files changed.

Environment: GLARESCOPE_BINARY, GLARESCOPE_ROOT, GLARESCOPE_PROBE and
GLARESCOPE_DISPLAYS (see tools/xsession.py); GLARESCOPE_SANITIZED_BINARY (see
sanitized()); GLARESCOPE_SHOTS, the folder screenshots are saved in.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from contextlib import contextmanager

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from xsession import (ANSWER_KEYS, BINARY, FIRST_TITLE, KEY_HOLD, PROBE, ROOT,  # noqa: E402,F401
                      SCREEN, START_QUESTION, SWITCH_QUESTION, SWITCH_TITLE, TIMEOUT,
                      GlarescopeSession, Image, Interrupted, end, end_on_signals, run,
                      start, wait_until)

SHOTS = os.environ.get("GLARESCOPE_SHOTS", "/tmp")


# Frames with key D held: the camera turns 0.2 degrees a frame, so 60 degrees,
# which takes the light and its streaks out of the view.
TURN_FRAMES = 300


def turn_light_out_of_view(session):
    """Holds D for TURN_FRAMES frames (counted: a light hidden behind the
    tumbling cylinder also shows no flare). The session needs probe=True."""
    session.key_down("d")
    session.wait_frames(TURN_FRAMES)
    session.key_up("d")


def shot_path(name):
    """Where a screenshot called `name` is saved for a person to look at."""
    return os.path.join(SHOTS, name)


def sanitized_binary(binary=BINARY):
    """Whether the binary was built with AddressSanitizer."""
    return b"libasan" in subprocess.run(["ldd", binary], stdout=subprocess.PIPE).stdout


SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")


def sanitized():
    """(binary, env) for a session of the sanitizer build: the binary from
    GLARESCOPE_SANITIZED_BINARY (the plain build when it is not given), and
    leak checking on with only the system libraries' leaks suppressed. Run it
    with probe=True, so that the drivers' leaks stay named."""
    binary = os.environ.get("GLARESCOPE_SANITIZED_BINARY") or BINARY
    env = {
        "ASAN_OPTIONS": "detect_leaks=1:verify_asan_link_order=0",
        "LSAN_OPTIONS": "suppressions=%s:print_suppressions=0" %
                        os.path.join(ROOT, "tests", "lsan.supp"),
        "UBSAN_OPTIONS": "print_stacktrace=1",
    }
    return binary, env


def sanitizer_reports(output):
    """The lines of the program's output in which a sanitizer reports."""
    return [line for line in output.splitlines() if SANITIZER_REPORT.search(line)]


@contextmanager
def art_folder(replace=None, remove=(), binary=BINARY):
    """A temporary folder, for the length of a with-block, holding a copy of
    Art/ with files replaced ({name: bytes}) or removed, and a copy of
    `binary` beside it: the program also looks for art beside itself, where
    the build's own Art/ would stand in for a removed file.
    `with art_folder(...) as (directory, binary):`"""
    directory = tempfile.mkdtemp(prefix="glarescope-art-")
    try:
        shutil.copytree(os.path.join(ROOT, "Art"), os.path.join(directory, "Art"))
        for name, data in (replace or {}).items():
            with open(os.path.join(directory, "Art", name), "wb") as f:
                f.write(data)
        for name in remove:
            os.remove(os.path.join(directory, "Art", name))
        yield directory, shutil.copy2(binary, os.path.join(directory, os.path.basename(binary)))
    finally:
        shutil.rmtree(directory, ignore_errors=True)
