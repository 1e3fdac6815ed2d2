"""Makes README's picture of the diffraction stars: the program's own
"aperture" and "starburst" textures for 5, 6 and 8 blades side by side, each
aperture above its star (tools/aperture_images, built with the rest of the
build folder); ImageMagick's montage lays them out.

    python3 tools/starburst_picture.py [--build build] [--opening 0.5] [--output docs/starbursts.png]
"""

import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BLADES = (5, 6, 8)
TILE = "256x256"


def blades_label(blades):
    return "%d blades" % blades


def spikes_label(blades):
    """Opposite edges of an even polygon share their spikes."""
    return "%d spikes" % (blades if blades % 2 == 0 else 2 * blades)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--opening", default="0.5",
                        help="share of the full aperture: 0.5 is two stops down")
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "starbursts.png"))
    args = parser.parse_args()
    tool = os.path.join(os.path.abspath(args.build), "tools", "aperture_images",
                        "aperture_images")
    with tempfile.TemporaryDirectory() as directory:
        subprocess.run([tool, directory, args.opening], check=True, timeout=120)
        montage = ["montage", "-font", FONT, "-pointsize", "16", "-fill", "white",
                   "-background", "#202020"]
        for kind, label in (("aperture", blades_label), ("starburst", spikes_label)):
            for blades in BLADES:
                montage += ["-label", label(blades),
                            os.path.join(directory, "%s_%d.bmp" % (kind, blades))]
        montage += ["-tile", "%dx2" % len(BLADES), "-geometry", TILE + "+3+3",
                    "-depth", "8", os.path.abspath(args.output)]
        subprocess.run(montage, check=True, timeout=120)
    print("Wrote %s (%s blades)." % (args.output, ", ".join(map(str, BLADES))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
