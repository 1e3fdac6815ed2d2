"""Drives the real glarescope binary as a user would: on its own Xvfb display,
answering its message boxes and pressing keys with xdotool, looking at it
through screenshots.

    with GlarescopeSession() as s:      # answers the start-up question "No"
        s.key_down("d"); time.sleep(0.5); s.key_up("d")
        shot = s.screenshot()           # the client area
        status = s.quit()               # Escape, then the exit status

Environment: GLARESCOPE_BINARY (default build/glarescope), GLARESCOPE_ROOT
(the working directory, default the repository root), GLARESCOPE_DISPLAYS
(a range of X display numbers, e.g. 400-499, to keep to), and for the sanitizer
build GLARESCOPE_SANITIZED_BINARY and GLARESCOPE_PROBE (see sanitized()).
"""

import os
import re
import shutil
import subprocess
import tempfile
import time

ROOT = os.environ.get(
    "GLARESCOPE_ROOT",
    os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BINARY = os.environ.get("GLARESCOPE_BINARY", os.path.join(ROOT, "build", "glarescope"))
PROBE = os.environ.get("GLARESCOPE_PROBE",
                       os.path.join(ROOT, "build", "tests", "e2e", "libglarescope_probe.so"))
START_QUESTION = "Start FullScreen?"
FIRST_TITLE = "Glarescope"
SWITCH_TITLE = "Korvel's OpenGL Framework"


class Image:
    """An RGB picture read from a binary PPM; (0, 0) is the top-left pixel."""

    def __init__(self, ppm_bytes):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm_bytes)
        if not match:
            raise ValueError("not a binary PPM")
        if int(match.group(3)) != 255:
            raise ValueError("expected 8 bits per channel")
        self.width, self.height = int(match.group(1)), int(match.group(2))
        self.data = ppm_bytes[match.end():]
        self._ppm = ppm_bytes

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def pixels(self, left=0, top=0, right=None, bottom=None, step=1):
        """Yields (x, y, (r, g, b)) over a rectangle, every `step` pixels."""
        right = self.width if right is None else right
        bottom = self.height if bottom is None else bottom
        for y in range(top, bottom, step):
            for x in range(left, right, step):
                yield x, y, self.pixel(x, y)

    def brightest_centroid(self, threshold=600, **region):
        """Centre of the pixels whose r + g + b reaches `threshold`, or None."""
        sx = sy = n = 0
        for x, y, (r, g, b) in self.pixels(**region):
            if r + g + b >= threshold:
                sx, sy, n = sx + x, sy + y, n + 1
        return (sx / n, sy / n, n) if n else None

    def save_png(self, path):
        subprocess.run(["convert", "ppm:-", path], input=self._ppm, check=True)


def _display_numbers():
    """The displays a session may take: GLARESCOPE_DISPLAYS ("400-499") keeps
    sessions in a range of their own; by default Xvfb picks any free one."""
    bounds = os.environ.get("GLARESCOPE_DISPLAYS")
    if not bounds:
        return [None]
    first, last = (int(n) for n in bounds.split("-"))
    return range(first, last + 1)


def _run(args, env, check=True):
    return subprocess.run(args, env=env, check=check, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=30).stdout.decode(errors="replace")


class GlarescopeSession:
    def __init__(self, answer="No", cwd=ROOT, binary=BINARY, screen="1024x768x24",
                 wait_for_title=FIRST_TITLE, env=None, probe=False):
        """answer: "No" (windowed), "Yes" (fullscreen) or None (leave the
        question to the test). wait_for_title: the main window to wait for,
        or None. env: variables added to the program's environment. probe:
        preload the test probe (GLARESCOPE_PROBE), which keeps the GL drivers
        loaded for LeakSanitizer and makes heap_kib() work."""
        self.answer = answer
        self.cwd = cwd
        self.binary = binary
        self.screen = screen
        self.wait_for_title = wait_for_title
        self.xvfb = None
        self.process = None
        self.env = None
        self.window = None
        self.extra_env = dict(env or {})
        self.scratch = tempfile.mkdtemp(prefix="glarescope-session-")
        self.heap_file = None
        if probe:
            self.heap_file = os.path.join(self.scratch, "heap")
            self.extra_env.update(LD_PRELOAD=PROBE,
                                  GLARESCOPE_HEAP_FILE=self.heap_file)

    # ---- lifetime ---------------------------------------------------------

    def __enter__(self):
        self._start_xvfb()
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([self.binary], cwd=self.cwd, env=self.env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        if self.answer is not None:
            self.answer_box(START_QUESTION, "Escape" if self.answer == "No" else "Return")
        if self.wait_for_title is not None:
            self.window = self.find_window(self.wait_for_title)
            self.focus(self.window)
        return self

    def __exit__(self, *_):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait(timeout=10)
        if self.process:
            self.log.close()
        shutil.rmtree(self.scratch, ignore_errors=True)
        return False

    def _start_xvfb(self):
        for number in _display_numbers():
            display = self._try_xvfb(number)
            if display:
                break
        else:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + display, **self.extra_env)
        self.env.pop("SDL_VIDEODRIVER", None)

    def _try_xvfb(self, number):
        """Starts Xvfb on display `number` (None: the first free one) and
        returns the display it took, or None when it could not start there."""
        read_fd, write_fd = os.pipe()
        where = [] if number is None else [":%d" % number]
        self.xvfb = subprocess.Popen(
            ["Xvfb"] + where + ["-displayfd", str(write_fd), "-screen", "0", self.screen,
                                "-nolisten", "tcp", "+extension", "GLX"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as displayfd:
            display = displayfd.readline().strip()
        if not display:
            self.xvfb.wait(timeout=10)
            self.xvfb = None
        return display or None

    @property
    def pid(self):
        return self.process.pid

    # ---- windows ----------------------------------------------------------

    def window_names(self):
        """{window id: name} of every named window on the display."""
        for _ in range(20):  # a window that goes during the walk fails it
            result = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
            if result.returncode == 0:
                break
            time.sleep(0.05)
        tree = result.stdout.decode(errors="replace")
        return {m.group(1): m.group(2)
                for m in re.finditer(r'^\s*(0x[0-9a-f]+) "(.*?)":', tree, re.M)}

    def find_window(self, name, timeout=20.0):
        """The id of the first window called `name`; waits for it to appear."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for wid, title in self.window_names().items():
                if title == name and self._is_viewable(wid):
                    return wid
            if self.process.poll() is not None:
                raise RuntimeError("glarescope exited (%s) while waiting for %r: %s" %
                                   (self.process.returncode, name, self.stderr()))
            time.sleep(0.1)
        raise TimeoutError("no window %r; windows: %r" % (name, self.window_names()))

    def has_window(self, name):
        return any(t == name and self._is_viewable(w) for w, t in self.window_names().items())

    def _is_viewable(self, wid):
        return "IsViewable" in _run(["xwininfo", "-id", wid], self.env, check=False)

    def answer_box(self, caption, key, timeout=20.0):
        """Waits for the message box with this caption, presses `key` in it and
        waits for it to go. Each box is a new X client, which may get the window
        id of the box before it, so "gone" means no window of that id and caption."""
        box = self.find_window(caption)
        time.sleep(0.3)  # the box draws itself before it reads keys
        self.focus(box)
        _run(["xdotool", "key", key], self.env)
        deadline = time.time() + timeout
        while self.window_names().get(box) == caption and self._is_viewable(box):
            if time.time() > deadline:
                raise TimeoutError("the box %r stayed after %s" % (caption, key))
            time.sleep(0.1)

    def focus(self, wid):
        _run(["xdotool", "windowfocus", "--sync", wid], self.env, check=False)

    def title(self):
        """The name of the program's main window."""
        return _run(["xdotool", "getwindowname", self.window], self.env).strip()

    def client_size(self):
        info = _run(["xwininfo", "-id", self.window], self.env)
        width = int(re.search(r"Width: (\d+)", info).group(1))
        height = int(re.search(r"Height: (\d+)", info).group(1))
        return width, height

    def use_window(self, name, timeout=20.0):
        """After a re-creation: waits for the window called `name` and uses it."""
        self.window = self.find_window(name, timeout)
        self.focus(self.window)
        time.sleep(0.3)  # lets the program see the focus before keys arrive
        return self.window

    # ---- input ------------------------------------------------------------

    def key_down(self, key):
        _run(["xdotool", "keydown", key], self.env)

    def key_up(self, key):
        _run(["xdotool", "keyup", key], self.env)

    def tap(self, key):
        """Press and release at once. The program handles one event per loop
        iteration and reads keys once per frame, so it may miss a tap."""
        _run(["xdotool", "key", key], self.env)

    def press(self, key):
        """A key press as a person makes it: held long enough for a frame to
        see it, short of the keyboard's auto-repeat."""
        self.hold(key, 0.2)

    def hold(self, key, seconds):
        self.key_down(key)
        time.sleep(seconds)
        self.key_up(key)

    # ---- output -----------------------------------------------------------

    def screenshot(self, path=None):
        """The client area as an Image; also saved as PNG when `path` is given."""
        ppm = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], env=self.env,
                             check=True, stdout=subprocess.PIPE, timeout=30).stdout
        image = Image(ppm)
        if path:
            image.save_png(path)
        return image

    def rss_kib(self):
        with open("/proc/%d/status" % self.pid) as status:
            return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))

    def heap_kib(self):
        """The KiB the program holds in its heap, as the probe last wrote them
        (at most 0.1 s old): live allocations, without what the allocator keeps."""
        with open(self.heap_file) as figure:
            return int(figure.read()) // 1024

    def heap_profile(self, timeout=60.0):
        """The sanitizer build's live allocations: a list of (bytes, call stack
        text), as the probe has AddressSanitizer print them."""
        start = len(self.stderr())
        answer = self.heap_file + ".profiled"
        if os.path.exists(answer):
            os.remove(answer)
        open(self.heap_file + ".profile", "w").close()
        deadline = time.time() + timeout
        while not os.path.exists(answer):
            if time.time() > deadline:
                raise TimeoutError("the probe wrote no heap profile")
            time.sleep(0.1)
        return [(int(m.group(1)), m.group(2)) for m in re.finditer(
            r"(\d+) byte\(s\) \(\d+%\) in \d+ allocation\(s\)\n(.*?)(?:\n\n|\Z)",
            self.stderr()[start:], re.S)]

    def wait_exit(self, timeout=20.0):
        return self.process.wait(timeout=timeout)

    def quit(self, timeout=20.0):
        """Presses Escape and returns the exit status."""
        self.press("Escape")
        return self.wait_exit(timeout)

    def stderr(self):
        """What the program has printed so far."""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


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


def art_copy(replace=None, remove=()):
    """A temporary working directory holding a copy of Art/, with files
    replaced ({name: bytes}) or removed. The caller deletes it."""
    directory = tempfile.mkdtemp(prefix="glarescope-art-")
    shutil.copytree(os.path.join(ROOT, "Art"), os.path.join(directory, "Art"))
    for name, data in (replace or {}).items():
        with open(os.path.join(directory, "Art", name), "wb") as f:
            f.write(data)
    for name in remove:
        os.remove(os.path.join(directory, "Art", name))
    return directory
