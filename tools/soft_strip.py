"""Makes README's soft-occlusion strip: the cylinder's tube swinging past the
light, the one-sample flare in the top row and soft occlusion in the bottom
row, the same clock readings in each column.

    python3 tools/soft_strip.py [--build build] [--output docs/soft_occlusion_strip.png]

The frames come from the program's own drawing (tools/soft_strip, built with
the rest of the build folder) on SDL's offscreen driver; ImageMagick's montage
crops them around the light and lays them out.
"""

import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The light is at the centre of the 800 x 600 frame; its flare fits this square.
CROP = "320x320+240+140"
TILE = "180x180"
ROWS = (("off", "one sample"), ("on", "soft"))


def draw_frames(build, directory):
    """Runs the frame tool into `directory`; returns the clock readings of
    the strip's columns in order."""
    tool = os.path.join(build, "tools", "soft_strip", "soft_strip_frames")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    out = subprocess.run([tool, directory], cwd=ROOT, env=env, check=True, timeout=120,
                         stdout=subprocess.PIPE).stdout.decode()
    return [int(ms) for mode, ms in (line.split() for line in out.splitlines()) if mode == "off"]


def montage(directory, clock, output):
    """Tiles the cropped frames, one row per mode, each labelled with its mode
    and clock reading in seconds."""
    args = ["montage", "-font", FONT, "-pointsize", "14", "-fill", "white",
            "-background", "#202020"]
    for mode, title in ROWS:
        for ms in clock:
            path = os.path.join(directory, "%s-%d.bmp" % (mode, ms))
            args += ["-label", "%s, %.2f s" % (title, ms / 1000.0), path + "[%s]" % CROP]
    args += ["-tile", "%dx%d" % (len(clock), len(ROWS)), "-geometry", TILE + "+3+3",
             "-depth", "8", output]
    subprocess.run(args, check=True, timeout=120)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "soft_occlusion_strip.png"))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as directory:
        clock = draw_frames(os.path.abspath(args.build), directory)
        montage(directory, clock, os.path.abspath(args.output))
    print("Wrote %s (%d frames a row)." % (args.output, len(clock)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
