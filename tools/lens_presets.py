"""Makes README's picture of the lens presets' flares: one frame of the
program for each file in lenses/, side by side, each labelled with its name.

    python3 tools/lens_presets.py [--build build] [--output docs/lens_presets.png]

The frames come from the program's own drawing (tools/lens_frame, built with
the rest of the build folder) on SDL's offscreen driver, the light 10 degrees
to the left of the line of sight and 3 degrees up, each lens at the f-number
it starts at; ImageMagick's montage lays them out.
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TILE = "400x300"
HEADING, PITCH = "10", "3"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "lens_presets.png"))
    args = parser.parse_args()
    files = sorted(glob.glob(os.path.join(ROOT, "lenses", "*.toml")))
    tool = os.path.join(os.path.abspath(args.build), "tools", "lens_frame", "lens_frame")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    with tempfile.TemporaryDirectory() as directory:
        montage = ["montage", "-font", FONT, "-pointsize", "16", "-fill", "white",
                   "-background", "#202020"]
        for i, path in enumerate(files):
            frame = os.path.join(directory, "%d.bmp" % i)
            line = subprocess.run([tool, frame, path, HEADING, PITCH], cwd=ROOT, env=env,
                                  check=True, timeout=120, capture_output=True, text=True)
            print(line.stdout.strip())
            montage += ["-label", os.path.basename(path), frame]
        montage += ["-tile", "%dx1" % len(files), "-geometry", TILE + "+3+3", "-depth", "8",
                    os.path.abspath(args.output)]
        subprocess.run(montage, check=True, timeout=120)
    print("Wrote %s (%d lenses)." % (args.output, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
