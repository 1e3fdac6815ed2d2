"""The time the double-Gauss's ghosts take to fit (bench_fit): what every read
of the lens file makes, each save of the watched one included; the median of
each run's fits, and the channels whose domain the fit restricted."""

from common import Figure, fields

LENS = "lenses/double-gauss-50.toml"
FITS_PER_RUN = 3


def measure(bench, runs):
    """{'seconds': Figure, 'fitted', 'restricted'}: the channels of the last run."""
    lines = [fields(bench.run([bench.program("bench_fit"), LENS, str(FITS_PER_RUN)]))
             for _ in bench.runs("ghost fits", runs)]
    return {"seconds": Figure(float(line["median_s"]) for line in lines),
            "fitted": int(lines[-1]["fitted"]), "restricted": int(lines[-1]["restricted"]),
            "ghosts": int(lines[-1]["ghosts"])}
