"""Makes README's pictures from the program's own frames (tools/frames, built
with the rest of the build folder, on SDL's offscreen driver); ImageMagick's
montage lays them out.

    python3 tools/frames.py soft-strip [--build build] [--output docs/soft_occlusion_strip.png]
    python3 tools/frames.py flare-presets [--build build] [--output docs/flare_presets.png]

soft-strip: the cylinder's tube swinging past the light, the one-sample flare
in the top row and soft occlusion in the bottom row, the same clock readings
in each column, cropped around the light.
flare-presets: one frame for each file in flares/, side by side, each
labelled with its name.
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The light is at the centre of the 800 x 600 frame; its flare fits this square.
STRIP_CROP = "320x320+240+140"
STRIP_TILE = "180x180"
STRIP_ROWS = (("off", "one sample"), ("on", "soft"))
PRESET_ORDER = ["builtin", "cold-streaks", "warm-halo", "ghost-chain"]  # the rest follow by name
PRESET_TILE = "400x300"


def draw_frames(build, args):
    """Runs the frame tool with `args`; returns what it printed."""
    tool = os.path.join(build, "tools", "frames", "frames")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    return subprocess.run([tool] + args, cwd=ROOT, env=env, check=True, timeout=120,
                          stdout=subprocess.PIPE).stdout.decode()


def montage(tiles, columns, rows, geometry, pointsize, output):
    """Lays out `tiles`, (label, image) pairs in rows, with their labels."""
    args = ["montage", "-font", FONT, "-pointsize", str(pointsize), "-fill", "white",
            "-background", "#202020"]
    for label, image in tiles:
        args += ["-label", label, image]
    args += ["-tile", "%dx%d" % (columns, rows), "-geometry", geometry + "+3+3",
             "-depth", "8", output]
    subprocess.run(args, check=True, timeout=120)


def soft_strip(build, directory, output):
    """One row per mode, each frame labelled with its mode and clock reading in seconds."""
    printed = draw_frames(build, ["soft-strip", directory])
    clock = [int(ms) for mode, ms in (line.split() for line in printed.splitlines())
             if mode == "off"]
    tiles = [("%s, %.2f s" % (title, ms / 1000.0),
              os.path.join(directory, "%s-%d.bmp" % (mode, ms)) + "[%s]" % STRIP_CROP)
             for mode, title in STRIP_ROWS for ms in clock]
    montage(tiles, len(clock), len(STRIP_ROWS), STRIP_TILE, 14, output)
    return "%d frames a row" % len(clock)


def presets():
    files = sorted(glob.glob(os.path.join(ROOT, "flares", "*.toml")))
    rank = {name: i for i, name in enumerate(PRESET_ORDER)}
    return sorted(files, key=lambda f: (rank.get(os.path.basename(f)[:-5], len(PRESET_ORDER)), f))


def flare_presets(build, directory, output):
    files = presets()
    draw_frames(build, ["flare-presets", directory] + files)
    tiles = [(os.path.basename(path), os.path.join(directory, "%d.bmp" % i))
             for i, path in enumerate(files)]
    montage(tiles, len(files), 1, PRESET_TILE, 16, output)
    return "%d presets" % len(files)


# Each picture: how it is made and where it goes by default.
PICTURES = {
    "soft-strip": (soft_strip, "soft_occlusion_strip.png"),
    "flare-presets": (flare_presets, "flare_presets.png"),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("picture", choices=sorted(PICTURES))
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--output")
    args = parser.parse_args()
    make, name = PICTURES[args.picture]
    output = os.path.abspath(args.output or os.path.join(ROOT, "docs", name))
    with tempfile.TemporaryDirectory() as directory:
        summary = make(os.path.abspath(args.build), directory, output)
    print("Wrote %s (%s)." % (output, summary))
    return 0


if __name__ == "__main__":
    sys.exit(main())
