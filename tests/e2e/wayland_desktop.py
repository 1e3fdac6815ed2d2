"""A headless Wayland desktop (sway) for the program to run on.

    with WaylandDesktop() as desktop:
        program = desktop.start([binary], cwd=ROOT)
        shot = desktop.screenshot()
        desktop.close_focused_window()

sway refuses to run as root, so under root it runs as the user `nobody`, in
a runtime folder of its own; the program (as the test's user) connects to its socket.
Keys are not sent: wtype's virtual keyboard brings a keymap of its own, and
SDL 2.26 crashes in libxkbcommon when a keymap arrives while it runs.
"""

import contextlib
import os
import shutil
import subprocess
import tempfile

from glarescope_session import TIMEOUT, Image, end, end_on_signals, start, wait_until

SWAY_CONFIG = "output HEADLESS-1 resolution 1024x768\n"


class WaylandDesktop:
    def __init__(self):
        self._stack = contextlib.ExitStack()
        self.runtime = None
        self.env = None

    def __enter__(self):
        end_on_signals()
        try:
            self._start_sway()
        except BaseException:
            self._stack.close()
            raise
        return self

    def __exit__(self, *_):
        self._stack.close()
        return False

    def _start_sway(self):
        self.runtime = tempfile.mkdtemp(prefix="glarescope-wayland-")
        self._stack.callback(shutil.rmtree, self.runtime, ignore_errors=True)
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            f.write(SWAY_CONFIG)
        as_user = []
        if os.geteuid() == 0:
            shutil.chown(self.runtime, "nobody", "nogroup")
            shutil.chown(config, "nobody", "nogroup")
            as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        os.chmod(self.runtime, 0o700)
        sway_env = {"PATH": "/usr/bin:/bin", "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
                    "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                    "WLR_RENDERER": "pixman"}
        sway = start(as_user + ["sway", "-c", config], env=sway_env,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._stack.callback(end, sway)
        socket = os.path.join(self.runtime, "wayland-1")
        wait_until(lambda: os.path.exists(socket) or sway.poll() is not None,
                   "sway's Wayland socket", TIMEOUT)
        if sway.poll() is not None:
            raise RuntimeError("sway ended at start (%s)" % sway.returncode)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="wayland-1",
                        SDL_VIDEODRIVER="wayland")

    def start(self, args, **popen):
        """Starts a client of this desktop; it is ended with the desktop."""
        process = start(args, env=self.env, **popen)
        self._stack.callback(end, process)
        return process

    def screenshot(self):
        """The whole output as an Image."""
        return Image(subprocess.run(["grim", "-t", "ppm", "-"], env=self.env, check=True,
                                    timeout=TIMEOUT, stdout=subprocess.PIPE).stdout)

    def wait_for_screenshot(self, condition, timeout, what):
        """Screenshots until one meets the condition; that one."""
        def met():
            shot = self.screenshot()
            return shot if condition(shot) else None
        return wait_until(met, what, timeout)

    def close_focused_window(self):
        """What the window's close control does: the compositor asks the
        focused window to close."""
        socket = next(os.path.join(self.runtime, name) for name in os.listdir(self.runtime)
                      if name.startswith("sway-ipc."))
        subprocess.run(["swaymsg", "-s", socket, "kill"], check=True, timeout=TIMEOUT,
                       stdout=subprocess.DEVNULL)
