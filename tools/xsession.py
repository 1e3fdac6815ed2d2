"""A private X display, and the glarescope binary on it driven as a user
would: its message boxes answered and keys pressed with xdotool, its window
seen through screenshots. The end-to-end tests, tools/snapshot.py and the
bench's display all start their X server here.

    with GlarescopeSession() as s:      # answers the start-up question "No"
        shot = s.watch(lambda shot: shot.brightest_centroid() is None)
        s.switch_mode()                 # F1, "Korvel GL" answered Yes, the new window
        status = s.quit()               # Escape, then the exit status

GlarescopeSession options, all keywords:
  answer           the start-up question: "No" (default), "Yes", or None to
                   leave it to the caller.
  wait_for_title   the main window to wait for and use (default FIRST_TITLE),
                   or None.
  binary           the program (default $GLARESCOPE_BINARY, else build/glarescope).
  args             its command-line arguments (default none).
  cwd              its working directory (default $GLARESCOPE_ROOT, else the
                   repository root).
  env              variables added to its environment.
  clean_env        True: its environment is DISPLAY, PATH, HOME and `env` only,
                   not this process's environment.
  screen           Xvfb's screen, "WxHxD" (default 1024x768x24).
  xvfb_args        more Xvfb arguments, e.g. ["-fp", "built-ins"].
  window_manager   None (default) or "openbox": started on the display before
                   the program; the session waits until it manages windows.
  keyboard_layout  None, or an XKB layout such as "fr", set on the display
                   (setxkbmap) before the program starts.
  timeout          seconds a single wait may take (default TIMEOUT).

tools/probed_session.py extends the session with a probe preloaded into the
program, which counts its frames, for keys held for counted frames.

X tools: `display` is the ":N" string, env_for_tools() their environment.
Windows: window_names(), find_window(), has_window(), geometry(),
client_size(), use_window(), switch_mode(). Waiting: wait_until() for any
condition, watch() for a screenshot that shows something, wait_exit().

Everything a session starts (Xvfb, window manager, program, scratch folder)
is ended on every path: when __enter__ fails half-way, when the with-block
raises, and when this process gets SIGTERM or SIGINT, which raise Interrupted
(a KeyboardInterrupt) so that the with-blocks unwind. Should this process die
without unwinding, its children get SIGTERM from the kernel.

GLARESCOPE_DISPLAYS="200-299" keeps Xvfb to those display numbers (the first
free one); without it Xvfb takes the first free number from 0.
"""

import contextlib
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time

ROOT = os.environ.get(
    "GLARESCOPE_ROOT",
    os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")))
BINARY = os.environ.get("GLARESCOPE_BINARY", os.path.join(ROOT, "build", "glarescope"))
SCREEN = "1024x768x24"
START_QUESTION = "Start FullScreen?"
SWITCH_QUESTION = "Korvel GL"
FIRST_TITLE = "Glarescope"
SWITCH_TITLE = "Korvel's OpenGL Framework"
ANSWER_KEYS = {"Yes": "Return", "No": "Escape"}  # Yes is each box's default button
# The one deadline of every wait, long enough for a loaded machine: a wait on a
# condition that holds early costs nothing. GLARESCOPE_TIMEOUT overrides it.
TIMEOUT = float(os.environ.get("GLARESCOPE_TIMEOUT", "90"))
POLL = 0.05


# ---- processes ------------------------------------------------------------

class Interrupted(KeyboardInterrupt):
    """SIGTERM or SIGINT arrived; raised so that every with-block unwinds."""


def _interrupt(signum, _frame):
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, signal.SIG_IGN)  # a second signal must not cut the clean-up short
    raise Interrupted("signal %d" % signum)


def end_on_signals():
    """Makes SIGTERM and SIGINT raise Interrupted, unless someone else handles them."""
    if threading.current_thread() is not threading.main_thread():
        return
    for sig in (signal.SIGTERM, signal.SIGINT):
        if signal.getsignal(sig) in (signal.SIG_DFL, signal.default_int_handler):
            signal.signal(sig, _interrupt)


_LIBC = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    """In the child before exec: SIGTERM when the process that started it dies."""
    _LIBC.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def start(args, **popen):
    """Popen of a child that ends when this process dies; end it with end()."""
    return subprocess.Popen(args, preexec_fn=_die_with_parent, **popen)


def end(process, grace=5.0):
    """Ends a child: SIGTERM, then SIGKILL after `grace` seconds; reaps it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
    process.wait()


class ToolFailed(RuntimeError):
    """An X tool failed: the message names the command, its status and its stderr."""


def run(args, env, check=True):
    """Runs a short command and returns its standard output as text; with
    `check`, a failure raises ToolFailed."""
    try:
        result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT)
    except subprocess.TimeoutExpired as expired:
        raise ToolFailed("%s took over %.0f s" % (" ".join(args), TIMEOUT)) from expired
    if check and result.returncode != 0:
        raise ToolFailed("%s returned %d: %s" % (" ".join(args), result.returncode,
                                                 result.stderr.decode(errors="replace").strip()))
    return result.stdout.decode(errors="replace")


def wait_until(condition, what, timeout=TIMEOUT, poll=POLL):
    """Calls condition() every `poll` seconds until it returns something true,
    and returns that; TimeoutError naming `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError("waited %.0f s for %s" % (timeout, what))
        time.sleep(poll)


# ---- the X server ---------------------------------------------------------

def display_numbers():
    """The display numbers to try, from GLARESCOPE_DISPLAYS ("200-299" or
    "250"); [None] lets Xvfb choose."""
    text = os.environ.get("GLARESCOPE_DISPLAYS", "").strip()
    if not text:
        return [None]
    first, _, last = text.partition("-")
    return range(int(first), int(last or first) + 1)


class Xvfb:
    """An X server of our own: `with Xvfb() as x:` ... x.display is ":N",
    ready for clients once the with-block is entered."""

    def __init__(self, screen=SCREEN, args=()):
        self.screen = screen
        self.args = list(args)
        self.process = None
        self.display = None

    def __enter__(self):
        for number in display_numbers():
            if number is not None and os.path.exists("/tmp/.X%d-lock" % number):
                continue
            if self._start(number):
                return self
        raise RuntimeError("Xvfb did not start (displays %s)" %
                           os.environ.get("GLARESCOPE_DISPLAYS", "any"))

    def __exit__(self, *_):
        end(self.process)
        return False

    def _start(self, number):
        """Starts Xvfb on display `number` (None: the first free one); whether it runs."""
        read_fd, write_fd = os.pipe()
        command = ["Xvfb"] + ([":%d" % number] if number is not None else []) + [
            "-displayfd", str(write_fd), "-screen", "0", self.screen, "-nolisten", "tcp",
            "-noreset", "+extension", "GLX",
            "-r"] + self.args  # no auto-repeat: a key held for slow frames stays one press
        process = start(command, pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            ready = select.select([pipe], [], [], TIMEOUT)[0]
            number_text = pipe.readline().strip() if ready else ""
        if not number_text:  # the number was taken, or the server failed
            end(process)
            return False
        self.process, self.display = process, ":" + number_text
        return True


def tool_env(display):
    """The environment of the X tools (xdotool, xwininfo, ...) on `display`."""
    return dict(os.environ, DISPLAY=display)


class Openbox:
    """openbox on a display, entered once it manages windows: openbox runs its
    --startup command when its event loop is about to run, which touches a
    file. (It sets _NET_SUPPORTING_WM_CHECK earlier, and a window mapped in
    between may never be managed.)"""

    def __init__(self, display, timeout=TIMEOUT):
        self.env = tool_env(display)
        self.timeout = timeout
        self.process = None

    def __enter__(self):
        with tempfile.TemporaryDirectory(prefix="glarescope-openbox-") as scratch:
            ready = os.path.join(scratch, "ready")
            self.process = start(["openbox", "--sm-disable", "--startup", "touch " + ready],
                                 env=self.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            try:
                wait_until(lambda: self._alive() and os.path.exists(ready),
                           "openbox to manage windows", self.timeout)
            except BaseException:
                end(self.process)
                raise
        return self

    def __exit__(self, *_):
        end(self.process)
        return False

    def _alive(self):
        if self.process.poll() is not None:
            raise RuntimeError("openbox ended (%s)" % self.process.returncode)
        return True


WINDOW_MANAGERS = {"openbox": Openbox}


class Keyboard:
    """Key presses and releases through the XTEST extension, on an X
    connection of its own that stays open: a key goes down or up within a
    millisecond, where starting xdotool takes a good part of a frame. Keys are
    keysym names as xdotool takes them ("d", "F1", "Escape", "eacute")."""

    def __init__(self, display):
        self._x = ctypes.CDLL("libX11.so.6")
        self._xtst = ctypes.CDLL("libXtst.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XStringToKeysym.restype = ctypes.c_ulong
        self._x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self._x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self._x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self._connection = self._x.XOpenDisplay(display.encode())
        if not self._connection:
            raise ToolFailed("no X connection to %s for the keyboard" % display)

    def send(self, key, down):
        """Presses (down) or releases a key; returns once the server has it."""
        keysym = self._x.XStringToKeysym(key.encode())
        keycode = self._x.XKeysymToKeycode(self._connection, keysym) if keysym else 0
        if not keycode:
            raise ToolFailed("no key %r on the keyboard" % key)
        self._xtst.XTestFakeKeyEvent(self._connection, keycode, int(down), 0)
        self._x.XSync(self._connection, 0)

    def close(self, server_alive=True):
        """Closes the connection; not when the server has gone, where Xlib
        would end this process."""
        if self._connection and server_alive:
            self._x.XCloseDisplay(self._connection)
        self._connection = None


# ---- pictures -------------------------------------------------------------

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

    def uniform(self):
        """Whether every pixel has one colour (nothing drawn yet, or black)."""
        return self.data == self.data[:3] * (self.width * self.height)

    def brightest_centroid(self, threshold=600, **region):
        """Centre of the pixels whose r + g + b reaches `threshold`, or None."""
        sx = sy = n = 0
        for x, y, (r, g, b) in self.pixels(**region):
            if r + g + b >= threshold:
                sx, sy, n = sx + x, sy + y, n + 1
        return (sx / n, sy / n, n) if n else None

    def save_png(self, path):
        subprocess.run(["convert", "ppm:-", path], input=self._ppm, check=True)


# ---- the program on the display -------------------------------------------

class GlarescopeSession:
    """The program on an X display of its own; see the module's text for the options."""

    def __init__(self, answer="No", cwd=ROOT, binary=BINARY, args=(), screen=SCREEN,
                 wait_for_title=FIRST_TITLE, env=None, clean_env=False, xvfb_args=(),
                 window_manager=None, keyboard_layout=None, timeout=TIMEOUT):
        if answer not in (None, *ANSWER_KEYS):
            raise ValueError("answer must be 'Yes', 'No' or None")
        if window_manager not in (None, *WINDOW_MANAGERS):
            raise ValueError("unknown window manager %r" % window_manager)
        self.answer, self.cwd, self.binary, self.args = answer, cwd, binary, list(args)
        self.screen, self.xvfb_args = screen, list(xvfb_args)
        self.wait_for_title, self.timeout = wait_for_title, timeout
        self.extra_env, self.clean_env = dict(env or {}), clean_env
        self.window_manager, self.keyboard_layout = window_manager, keyboard_layout
        self.xvfb = self.wm = self.keyboard = self.process = self.log = None
        self.display = self.env = self.x_env = self.window = None
        self.scratch = None
        self._stack = None

    # ---- lifetime ---------------------------------------------------------

    def __enter__(self):
        end_on_signals()
        with contextlib.ExitStack() as stack:
            self._start(stack)
            self._stack = stack.pop_all()
        return self

    def __exit__(self, *_):
        self._stack.close()
        return False

    def _start(self, stack):
        """Starts everything in order; each part is ended by `stack`, the last first."""
        self.scratch = tempfile.mkdtemp(prefix="glarescope-session-")
        stack.callback(shutil.rmtree, self.scratch, ignore_errors=True)
        self.xvfb = stack.enter_context(Xvfb(self.screen, self.xvfb_args))
        self.display = self.xvfb.display
        self.x_env = tool_env(self.display)
        if self.keyboard_layout:
            run(["setxkbmap", "-display", self.display, self.keyboard_layout], self.x_env)
        if self.window_manager:
            self.wm = stack.enter_context(
                WINDOW_MANAGERS[self.window_manager](self.display, self.timeout))
        self.keyboard = Keyboard(self.display)
        stack.callback(lambda: self.keyboard.close(self.xvfb.process.poll() is None))
        self.env = self._program_env()
        self.log = stack.enter_context(tempfile.TemporaryFile())
        self.process = start([self.binary] + self.args, cwd=self.cwd, env=self.env, stdout=self.log,
                             stderr=subprocess.STDOUT)
        stack.callback(end, self.process, 2.0)
        if self.answer is not None:
            self.answer_box(START_QUESTION, ANSWER_KEYS[self.answer])
        if self.wait_for_title is not None:
            self.use_window(self.wait_for_title)

    def _program_env(self):
        if self.clean_env:
            env = {name: os.environ[name] for name in ("PATH", "HOME") if name in os.environ}
        else:
            env = dict(os.environ)
            env.pop("SDL_VIDEODRIVER", None)
        env["DISPLAY"] = self.display
        env.update(self.extra_env)
        return env

    @property
    def pid(self):
        return self.process.pid

    def env_for_tools(self):
        """The environment for X tools (xdotool, wmctrl, xprop, ...) on the session's display."""
        return dict(self.x_env)

    def xdo(self, *args, check=True):
        """Runs xdotool on the session's display; its output."""
        return run(["xdotool"] + list(args), self.x_env, check)

    # ---- waiting ----------------------------------------------------------

    def wait_until(self, condition, what, timeout=None, poll=POLL):
        """wait_until() that also fails at once when the program has ended."""
        def holds():
            result = condition()
            if not result and self.process.poll() is not None:
                raise RuntimeError("glarescope exited (%s) while waiting for %s: %s" %
                                   (self.process.returncode, what, self.stderr()[-3000:]))
            return result
        return wait_until(holds, what, self.timeout if timeout is None else timeout, poll)

    def watch(self, shows, what="the screen to show what was waited for", timeout=None):
        """Screenshots until shows(shot) is true and returns that screenshot;
        as wait_until, TimeoutError naming `what` when `timeout` seconds pass
        first, and RuntimeError when the program ends meanwhile."""
        def shown():
            shot = self.screenshot()
            return shot if shows(shot) else None
        return self.wait_until(shown, what, timeout)

    def wait_exit(self, timeout=None):
        return self.process.wait(timeout=self.timeout if timeout is None else timeout)

    # ---- windows ----------------------------------------------------------

    def window_names(self):
        """{window id: name} of every named window on the display."""
        def tree():  # a window that goes during the walk fails it
            result = subprocess.run(["xwininfo", "-root", "-tree"], env=self.x_env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
            return result.returncode == 0 and result.stdout.decode(errors="replace")
        return {m.group(1): m.group(2)
                for m in re.finditer(r'^\s*(0x[0-9a-f]+) "(.*?)":', wait_until(
                    tree, "a walk of the window tree"), re.M)}

    def window_ids(self, name):
        """The ids of the shown windows called `name`."""
        return [wid for wid, title in self.window_names().items()
                if title == name and self._is_viewable(wid)]

    def find_window(self, name, timeout=None, other_than=None):
        """The id of a shown window called `name` (not `other_than`); waits for it."""
        def found():
            return next((w for w in self.window_ids(name) if w != other_than), None)
        return self.wait_until(found, "a window %r" % name, timeout)

    def has_window(self, name):
        return bool(self.window_ids(name))

    def _is_viewable(self, wid):
        return "IsViewable" in run(["xwininfo", "-id", wid], self.x_env, check=False)

    def geometry(self, wid=None):
        """(x, y, width, height) of a window (the session's by default); x and
        y on the screen, without a window manager's frame."""
        info = run(["xwininfo", "-id", wid or self.window], self.x_env)
        return tuple(int(re.search(pattern + r":\s+(-?\d+)", info).group(1)) for pattern in (
            "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def client_size(self):
        return self.geometry()[2:]

    def title(self):
        """The name of the program's main window."""
        return self.xdo("getwindowname", self.window).strip()

    def focus(self, wid):
        self.xdo("windowfocus", "--sync", wid, check=False)

    def use_window(self, name, timeout=None, other_than=None):
        """Waits for the window called `name` (not `other_than`), focuses it
        and uses it from then on; returns its id."""
        self.window = self.find_window(name, timeout, other_than)
        self.focus(self.window)  # returns once the X server has moved the focus
        return self.window

    def answer_box(self, caption, key, timeout=None):
        """Waits for the message box with this caption to draw itself, presses
        `key` in it and waits for it to go. Each box is a new X client, which
        may get the window id of the box before it, so "gone" means no window
        of that id and caption."""
        box = self.find_window(caption, timeout)
        self.wait_until(lambda: self._drawn(box), "the box %r to draw itself" % caption,
                        timeout)
        self.focus(box)
        self.xdo("key", key)
        self.wait_until(lambda: not (self.window_names().get(box) == caption and
                                     self._is_viewable(box)),
                        "the box %r to go after %s" % (caption, key), timeout)

    def _drawn(self, wid):
        """Whether a window shows more than one colour; a box reads keys once it has drawn."""
        shot = self._capture(wid)
        return shot is not None and not shot.uniform()

    def switch_mode(self, answer="Yes", title=SWITCH_TITLE):
        """F1: the program drops its window and makes one in the other mode.
        When it cannot have that mode it asks "Korvel GL" whether to go on in
        a window: `answer` "Yes" or "No" (the program then ends: None is
        returned), or None when no question is expected. Returns the new
        window's id, which the session uses from then on."""
        old = self.window
        if answer is None:
            self.hold_until("F1", lambda: [w for w in self.window_ids(title) if w != old],
                            "a new window %r after F1" % title)
        else:
            self.hold_until("F1", lambda: self.has_window(SWITCH_QUESTION),
                            "the question %r after F1" % SWITCH_QUESTION)
            self.answer_box(SWITCH_QUESTION, ANSWER_KEYS[answer])
            if answer == "No":
                return None
        return self.use_window(title, other_than=old)

    # ---- input ------------------------------------------------------------

    def key_down(self, key):
        self.keyboard.send(key, True)

    def key_up(self, key):
        self.keyboard.send(key, False)

    def hold_until(self, key, condition, what, timeout=None):
        """Holds `key` down until condition() is true (returned), then lets it
        go, on every path. The program reads keys once a frame, so a key is
        held until its effect is seen, never for a length of time."""
        self.key_down(key)
        try:
            return self.wait_until(condition, what, timeout)
        finally:
            self.key_up(key)

    def quit(self, timeout=None):
        """Holds Escape until the program has ended; its exit status."""
        self.key_down("Escape")
        try:
            return self.wait_exit(timeout)
        finally:
            if self.xvfb.process.poll() is None:
                self.key_up("Escape")

    # ---- output -----------------------------------------------------------

    def _capture(self, wid):
        """A screenshot of any window, or None when it cannot be taken."""
        result = subprocess.run(["import", "-window", wid, "-depth", "8", "ppm:-"],
                                env=self.x_env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=TIMEOUT)
        return Image(result.stdout) if result.returncode == 0 else None

    def screenshot(self, path=None):
        """The client area as an Image; also saved as PNG when `path` is given."""
        image = self._capture(self.window)
        if image is None:
            raise RuntimeError("no screenshot of window %s" % self.window)
        if path:
            image.save_png(path)
        return image

    def stderr(self):
        """What the program has printed so far."""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def rss_kib(self):
        with open("/proc/%d/status" % self.pid) as status:
            return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))
