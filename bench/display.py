"""The display every measurement draws on: an Xvfb of our own, so that
apitrace can record the program's GLX calls and glretrace can replay them on
the same X server and the same Mesa llvmpipe."""

import os
import subprocess
import time

SCREEN = "1024x768x24"
DESCRIPTION = ("Xvfb %s of its own, SDL's x11 driver, GLX on Mesa llvmpipe; "
               "800 × 600 window" % SCREEN)


class Xvfb:
    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        time.sleep(0.2)
        return {"DISPLAY": ":" + number, "SDL_VIDEODRIVER": "x11"}

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)
