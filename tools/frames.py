"""Makes README's pictures from the program's own frames (tools/frames, built
with the rest of the build folder, on SDL's offscreen driver); ImageMagick's
montage lays them out.

    python3 tools/frames.py soft-strip [--build build] [--output docs/soft_occlusion_strip.png]
    python3 tools/frames.py flare-presets [--build build] [--output docs/flare_presets.png]
    python3 tools/frames.py lens-presets [--build build] [--output docs/lens_presets.png]
    python3 tools/frames.py lens-stops [--build build] [--output docs/lens_stops.png]
    python3 tools/frames.py starbursts [--build build] [--output docs/starbursts.png]
    python3 tools/frames.py lens-angles [--build build] [--output docs/lens_angles.png]
    python3 tools/frames.py ghost-trace [--build build] [--output docs/ghost_trace.png]

soft-strip: the cylinder's tube swinging past the light, the one-sample flare
in the top row and soft occlusion in the bottom row, the same clock readings
in each column, cropped around the light.
flare-presets: one frame for each file in flares/, side by side, each
labelled with its name.
lens-presets: the same for each file in lenses/, as --lens draws it, the
light 10 degrees left of and 3 degrees above the line of sight.
lens-stops: the double-Gauss at the same light at f/2 (its full aperture), f/5.6 and f/16.
lens-angles: the double-Gauss with the light 5, 15 and 25 degrees off the
axis, up and to the left, at f/2 (the top row) and at f/8.
ghost-trace: one ghost of the double-Gauss at f/2, the light 10 degrees left
of and 3 above the line of sight: a crop of the program's frame beside the
exact trace's histogram of that ghost's rays over the same pixels, at the
same gain (tests/optics/ghost_histogram), and that of the ghost whose
caustic lies on its rim.
starbursts: the star at the light for apertures of 5, 6 and 8 blades: the
double-Gauss's file with that many blades at f/16, its ghosts' exposure a
millionth so that they leave the star alone, the light up and to the left,
clear of the cylinder, cropped around it.
"""

import argparse
import glob
import math
import os
import re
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
# The lens views: the camera turned right and down so that the light lies 10
# degrees left of and 3 degrees above the line of sight.
LENS_HEADING, LENS_PITCH = "10", "3"
STOPS_LENS = "double-gauss-50"
STOPS = ("2", "5.6", "16")
STAR_BLADES = (5, 6, 8)
STAR_FNUMBER = "16"
# The ghosts' gain a millionth of the lens's own: none is drawn over the star.
STAR_EXPOSURE = "exposure = 0.000001\n"
# The light 18 degrees left of and 11 up from the line of sight: near
# (160, 160) on the frame, its square clear of the cylinder in the middle.
STAR_HEADING, STAR_PITCH = "18", "11"
STAR_CROP = 320  # the square around the light, pixels
STAR_TILE = "320x320"
ANGLES = (5, 15, 25)
ANGLE_STOPS = ("2", "8")
ANGLE_AZIMUTH = 40.0  # degrees: the light's direction from the view's centre, above the left
# The ghost of faces 6 and 2 (counted from 0, the stop counted), the
# double-Gauss's brightest wide open, and the square cropped around it.
TRACE_GHOST = ("6", "2")
# The ghost whose caustic lies on that one's rim in the crop, traced beside it.
TRACE_NEIGHBOUR = ("8", "4")
TRACE_FNUMBER = "2"
TRACE_CROP = 160
TRACE_TILE = "320x320"
PALETTE = 256  # colours of the lens pictures, to keep their files small


def draw_frames(build, args):
    """Runs the frame tool with `args`; returns what it printed."""
    tool = os.path.join(build, "tools", "frames", "frames")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    return subprocess.run([tool] + args, cwd=ROOT, env=env, check=True, timeout=120,
                          stdout=subprocess.PIPE).stdout.decode()


def montage(tiles, columns, rows, geometry, pointsize, output, colours=0):
    """Lays out `tiles`, (label, image) pairs in rows, with their labels; with
    `colours`, in a palette of that many (a smaller file)."""
    args = ["montage", "-font", FONT, "-pointsize", str(pointsize), "-fill", "white",
            "-background", "#202020"]
    for label, image in tiles:
        args += ["-label", label, image]
    args += ["-tile", "%dx%d" % (columns, rows), "-geometry", geometry + "+3+3", "-depth", "8",
             output]
    subprocess.run(args, check=True, timeout=120)
    if colours:
        subprocess.run(["convert", output, "-colors", str(colours), "-strip", output], check=True,
                       timeout=120)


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


def lens_views(build, directory, views, pose=(LENS_HEADING, LENS_PITCH)):
    """Draws (file, fnumber) views at `pose`, (heading, pitch) in degrees, or
    (file, fnumber, pose) views each at its own; returns a (LENS line, (x, y)
    of the light) pair for each."""
    args = []
    for view in views:
        path, fnumber = view[:2]
        heading, pitch = view[2] if len(view) > 2 else pose
        args += [path, heading, pitch, fnumber]
    printed = draw_frames(build, ["lens-views", directory] + args).splitlines()
    lights = [tuple(float(v) for v in line.split()[1:]) for line in printed[1::2]]
    return list(zip(printed[0::2], lights))


def lens_presets(build, directory, output):
    files = sorted(glob.glob(os.path.join(ROOT, "lenses", "*.toml")))
    seen = lens_views(build, directory, [(path, "0") for path in files])
    tiles = [(os.path.basename(path), os.path.join(directory, "%d.bmp" % i))
             for i, path in enumerate(files)]
    montage(tiles, len(files), 1, PRESET_TILE, 16, output, PALETTE)
    return "%d lenses: %s" % (len(files), "; ".join(line for line, _ in seen))


def lens_stops(build, directory, output):
    """Labelled with the f-number the overlay shows."""
    path = os.path.join(ROOT, "lenses", STOPS_LENS + ".toml")
    seen = lens_views(build, directory, [(path, stop) for stop in STOPS])
    labels = ["f/" + re.search(r" F/(\S+) GHOSTS ", line).group(1) for line, _ in seen]
    tiles = [(label, os.path.join(directory, "%d.bmp" % i)) for i, label in enumerate(labels)]
    montage(tiles, len(STOPS), 1, PRESET_TILE, 16, output, PALETTE)
    return "%s at %s" % (STOPS_LENS, ", ".join(labels))


def spikes(blades):
    """Opposite edges of an even polygon share their spikes."""
    return blades if blades % 2 == 0 else 2 * blades


def starbursts(build, directory, output):
    with open(os.path.join(ROOT, "lenses", STOPS_LENS + ".toml")) as f:
        text = STAR_EXPOSURE + re.sub(r"^exposure = .*$", "", f.read(), flags=re.M)
    views = []
    for blades in STAR_BLADES:
        path = os.path.join(directory, "blades-%d.toml" % blades)
        with open(path, "w") as f:
            f.write(re.sub(r"^blades = .*$", "blades = %d" % blades, text, flags=re.M))
        views.append((path, STAR_FNUMBER))
    seen = lens_views(build, directory, views, (STAR_HEADING, STAR_PITCH))
    tiles = []
    for i, (blades, (_, (x, y))) in enumerate(zip(STAR_BLADES, seen)):
        crop = "%dx%d+%d+%d" % (STAR_CROP, STAR_CROP, x - STAR_CROP / 2, y - STAR_CROP / 2)
        tiles.append(("%d blades / %d spikes" % (blades, spikes(blades)),
                      os.path.join(directory, "%d.bmp" % i) + "[%s]" % crop))
    montage(tiles, len(tiles), 1, STAR_TILE, 16, output)
    return "%s blades at f/%s" % (", ".join(map(str, STAR_BLADES)), STAR_FNUMBER)


def pose_for(degrees, azimuth):
    """The (heading, pitch) that puts the light `degrees` off the axis in the
    direction `azimuth` degrees above the left: the view turned by
    Rx(pitch) Ry(heading) sees it at tan offsets (-tan h / cos p, tan p)."""
    t = math.tan(math.radians(degrees))
    pitch = math.atan(t * math.sin(math.radians(azimuth)))
    heading = math.atan(t * math.cos(math.radians(azimuth)) * math.cos(pitch))
    return ("%.4f" % math.degrees(heading), "%.4f" % math.degrees(pitch))


def lens_angles(build, directory, output):
    """One row for each stop, one column for each angle, labelled with both."""
    path = os.path.join(ROOT, "lenses", STOPS_LENS + ".toml")
    views = [(path, stop, pose_for(degrees, ANGLE_AZIMUTH))
             for stop in ANGLE_STOPS for degrees in ANGLES]
    seen = lens_views(build, directory, views)
    tiles = []
    for i, (line, _) in enumerate(seen):
        stop = re.search(r" F/(\S+) GHOSTS ", line).group(1)
        label = "%d\u00b0, f/%s" % (ANGLES[i % len(ANGLES)], stop)
        tiles.append((label, os.path.join(directory, "%d.bmp" % i)))
    montage(tiles, len(ANGLES), len(ANGLE_STOPS), PRESET_TILE, 16, output, PALETTE)
    return "%s at %s degrees, f/%s" % (STOPS_LENS, ", ".join(map(str, ANGLES)),
                                       " and f/".join(ANGLE_STOPS))


def ghost_trace(build, directory, output):
    path = os.path.join(ROOT, "lenses", STOPS_LENS + ".toml")
    (_, (x, y)), = lens_views(build, directory, [(path, TRACE_FNUMBER)])
    tool = os.path.join(build, "tests", "optics", "ghost_histogram")
    centres, traced = [], []
    for ghost in (TRACE_GHOST, TRACE_NEIGHBOUR):
        traced.append(os.path.join(directory, "trace-%s-%s.ppm" % ghost))
        printed = subprocess.run([tool, path, traced[-1], ghost[0], ghost[1], TRACE_FNUMBER,
                                  "%.1f" % x, "%.1f" % y], cwd=ROOT, check=True, timeout=300,
                                 stdout=subprocess.PIPE).stdout.decode().split()
        centres.append((float(printed[1]), float(printed[2])))
    cx, cy = centres[0]
    crop = "[%dx%d+%d+%d]" % (TRACE_CROP, TRACE_CROP, cx - TRACE_CROP / 2, cy - TRACE_CROP / 2)
    degrees = math.degrees(math.atan(math.hypot(x - 400, y - 300) / (300 / math.tan(math.radians(22.5)))))
    tiles = [("program, f/%s, %.0f\u00b0" % (TRACE_FNUMBER, degrees),
              os.path.join(directory, "0.bmp") + crop),
             ("exact trace, faces %s and %s" % TRACE_GHOST, traced[0] + crop),
             ("exact trace, faces %s and %s" % TRACE_NEIGHBOUR, traced[1] + crop)]
    montage(tiles, 3, 1, TRACE_TILE, 16, output, PALETTE)
    return "ghost %s-%s at its centre (%.0f, %.0f)" % (TRACE_GHOST[0], TRACE_GHOST[1], cx, cy)


# Each picture: how it is made and where it goes by default.
PICTURES = {
    "soft-strip": (soft_strip, "soft_occlusion_strip.png"),
    "flare-presets": (flare_presets, "flare_presets.png"),
    "lens-presets": (lens_presets, "lens_presets.png"),
    "lens-stops": (lens_stops, "lens_stops.png"),
    "starbursts": (starbursts, "starbursts.png"),
    "lens-angles": (lens_angles, "lens_angles.png"),
    "ghost-trace": (ghost_trace, "ghost_trace.png"),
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
