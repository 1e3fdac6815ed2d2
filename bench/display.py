"""The display every measurement draws on: an Xvfb of our own, so that
apitrace can record the program's GLX calls and glretrace can replay them on
the same X server and the same Mesa llvmpipe."""

from common import xsession

SCREEN = xsession.SCREEN
DESCRIPTION = ("Xvfb %s of its own, SDL's x11 driver, GLX on Mesa llvmpipe; "
               "800 × 600 window" % SCREEN)


class Xvfb:
    """`with Xvfb() as env:` the environment variables that put a program on it."""

    def __enter__(self):
        xsession.end_on_signals()
        self.server = xsession.Xvfb(SCREEN)
        display = self.server.__enter__().display
        return {"DISPLAY": display, "SDL_VIDEODRIVER": "x11"}

    def __exit__(self, *exc):
        return self.server.__exit__(*exc)
