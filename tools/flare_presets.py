"""Makes README's picture of the flare presets: one frame of the program for
each file in flares/, side by side, each labelled with its name.

    python3 tools/flare_presets.py [--build build] [--output docs/flare_presets.png]

The frames come from the program's own drawing (tools/flare_presets, built
with the rest of the build folder) on SDL's offscreen driver; ImageMagick's
montage lays them out.
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
ORDER = ["builtin", "cold-streaks", "warm-halo", "ghost-chain"]  # the rest follow by name
TILE = "400x300"


def presets():
    files = sorted(glob.glob(os.path.join(ROOT, "flares", "*.toml")))
    rank = {name: i for i, name in enumerate(ORDER)}
    return sorted(files, key=lambda f: (rank.get(os.path.basename(f)[:-5], len(ORDER)), f))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "flare_presets.png"))
    args = parser.parse_args()
    files = presets()
    tool = os.path.join(os.path.abspath(args.build), "tools", "flare_presets",
                        "flare_preset_frames")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    with tempfile.TemporaryDirectory() as directory:
        subprocess.run([tool, directory] + files, cwd=ROOT, env=env, check=True, timeout=120)
        montage = ["montage", "-font", FONT, "-pointsize", "16", "-fill", "white",
                   "-background", "#202020"]
        for i, path in enumerate(files):
            montage += ["-label", os.path.basename(path), os.path.join(directory, "%d.bmp" % i)]
        montage += ["-tile", "%dx1" % len(files), "-geometry", TILE + "+3+3", "-depth", "8",
                    os.path.abspath(args.output)]
        subprocess.run(montage, check=True, timeout=120)
    print("Wrote %s (%d presets)." % (args.output, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
