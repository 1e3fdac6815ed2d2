"""What the end-to-end tests share. The X session (display, window manager,
program, windows, screenshots) lives in tools/xsession.py, which
tools/snapshot.py and the bench use too; the probe preloaded into the
program, which counts its frames so that keys are held for counted frames,
in tools/probed_session.py, which tools/snapshot.py uses too. Here the
session gains the probe's other figures (its heap, the cylinder's angle);
beside it: where screenshots go, the sanitizer build, and copies of Art/ with
files changed.

The tools' modules are found on PYTHONPATH, which CTest sets to tools/; by
hand: PYTHONPATH=tools python3 -m unittest discover tests/e2e (after a build).

Environment: GLARESCOPE_BINARY, GLARESCOPE_ROOT, GLARESCOPE_TIMEOUT and
GLARESCOPE_DISPLAYS (see tools/xsession.py); GLARESCOPE_PROBE, the probe
library; GLARESCOPE_SANITIZED_BINARY (see sanitized()); GLARESCOPE_SHOTS, the
folder screenshots are saved in.
"""

import os
import re
import shutil
import struct
import subprocess
import tempfile
from contextlib import contextmanager

from probed_session import ProbedSession
from xsession import (ANSWER_KEYS, BINARY, FIRST_TITLE, ROOT, SCREEN,  # noqa: F401
                      START_QUESTION, SWITCH_QUESTION, SWITCH_TITLE, TIMEOUT, Image,
                      Interrupted, ToolFailed, end, end_on_signals, run, start, wait_until)

SHOTS = os.environ.get("GLARESCOPE_SHOTS", tempfile.gettempdir())


class GlarescopeSession(ProbedSession):
    """The X session with the probe preloaded into the program (probe=False
    leaves it out): the program keeps its GL drivers loaded for
    LeakSanitizer, and frames(), press(), hold_frames() (tools/probed_session.py)
    and the probe's other figures, the heap and the cylinder's angle, work."""

    # ---- the probe's other figures -----------------------------------------

    def heap_kib(self):
        """The KiB the program holds in its heap, as the probe last wrote them
        (at most 0.1 s old): live allocations, without what the allocator keeps."""
        with open(self.heap_file) as figure:
            return int(figure.read()) // 1024

    def tumble(self):
        """The tumbling cylinder's angle in the last frame drawn, in degrees, as
        the probe read it from the program's GL calls; 0.0 before the first."""
        try:
            with open(self.heap_file + ".tumble", "rb") as angle:
                return struct.unpack("=f", angle.read(4))[0]
        except (FileNotFoundError, struct.error):
            return 0.0

    def wait_idle(self, timeout=None):
        """Waits until two of the probe's writes in a row count the same
        frames: none is being drawn, and the heap figure is from after the last."""
        writes = []  # (time of the probe's write, frames it wrote), one per write seen

        def idle():
            try:
                path = self.heap_file + ".swaps"
                with open(path) as count:
                    write = os.stat(path).st_mtime_ns, int(count.read() or 0)
            except (FileNotFoundError, ValueError):
                return False
            if not writes or writes[-1][0] != write[0]:
                writes.append(write)
            return len(writes) >= 2 and writes[-1][1] == writes[-2][1]
        self.wait_until(idle, "frames to stop", timeout)

    def heap_profile(self, timeout=None):
        """The sanitizer build's live allocations: a list of (bytes, call stack
        text), as the probe has AddressSanitizer print them."""
        start_at = len(self.stderr())
        answer = self.heap_file + ".profiled"
        if os.path.exists(answer):
            os.remove(answer)
        open(self.heap_file + ".profile", "w").close()
        self.wait_until(lambda: os.path.exists(answer), "the probe's heap profile", timeout)
        return [(int(m.group(1)), m.group(2)) for m in re.finditer(
            r"(\d+) byte\(s\) \(\d+%\) in \d+ allocation\(s\)\n(.*?)(?:\n\n|\Z)",
            self.stderr()[start_at:], re.S)]


# Frames with key D held: the camera turns 0.2 degrees a frame, so 60 degrees,
# which takes the light and its streaks out of the view.
TURN_FRAMES = 300


def turn_light_out_of_view(session):
    """Holds D for TURN_FRAMES frames (counted: a light hidden behind the
    tumbling cylinder also shows no flare)."""
    session.hold_frames("d", TURN_FRAMES)


def xprop(session, wid, name):
    """The text xprop prints for one property of a window."""
    return run(["xprop", "-id", wid, name], session.env_for_tools(), check=False)


def fullscreen(session):
    """Whether the session's window is in the fullscreen state."""
    return "_NET_WM_STATE_FULLSCREEN" in xprop(session, session.window, "_NET_WM_STATE")


def process_alive(pid):
    """Whether a process of this id runs (a zombie does not count)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def preset_text(folder, name):
    """The text of the preset `name` in the repository's `folder` (flares, lenses)."""
    with open(os.path.join(ROOT, folder, name + ".toml")) as f:
        return f.read()


def preset_at_exposure(name, factor):
    """The text of the lens preset `name` with its exposure factor (on the
    gain that needs no guessing) set to `factor`, whatever the preset sets:
    a test that measures ghosts then does not follow the look a preset is given."""
    text = re.sub(r"(?m)^exposure\s*=.*\n", "", preset_text("lenses", name))
    return "exposure = %r\n" % factor + text


@contextmanager
def preset_session(name, factor, **options):
    """A session of the demo with --lens on a copy of the lens preset `name`,
    under its own file name, at exposure factor `factor` (preset_at_exposure);
    the copy goes with the session."""
    with tempfile.TemporaryDirectory(prefix="glarescope-lens-") as folder:
        path = os.path.join(folder, name + ".toml")
        save_as_an_editor_does(path, preset_at_exposure(name, factor))
        with GlarescopeSession(args=["--lens", path, "--windowed"], answer=None,
                               **options) as session:
            yield session


def save_as_an_editor_does(path, text):
    """A new file written beside `path` and moved over it, as editors save."""
    scratch = path + ".new"
    with open(scratch, "w") as f:
        f.write(text)
    os.replace(scratch, path)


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
    with the probe (the default), so that the drivers' leaks stay named."""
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
