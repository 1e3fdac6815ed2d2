"""The time a lens's ghosts take to fit (bench_fit): what every read of the
lens file makes, each save of the watched one included; the median of each
run's fits. The double-Gauss on the threads the program takes and on one
thread (a machine of one core, or a loaded one), and the 22 mm wide angle,
the preset with the most ghosts, on the threads the program takes."""

from common import Figure, fields

LENS = "lenses/double-gauss-50.toml"
WIDE = "lenses/nakamura-wide-22.toml"
FITS_PER_RUN = 3


def fit_runs(bench, runs, lens, threads, what):
    """The bench_fit lines of `runs` runs of `lens` on `threads` (0: the program's own count)."""
    return [fields(bench.run([bench.program("bench_fit"), lens, str(FITS_PER_RUN), str(threads)]))
            for _ in bench.runs(what, runs)]


def measure(bench, runs):
    """{'seconds', 'one_thread', 'wide': Figure; 'threads', 'fitted', 'restricted', 'ghosts',
    'wide_ghosts'}: the channels of the double-Gauss's last run."""
    lines = fit_runs(bench, runs, LENS, 0, "ghost fits")
    single = fit_runs(bench, runs, LENS, 1, "ghost fits on one thread")
    wide = fit_runs(bench, runs, WIDE, 0, "ghost fits of the wide angle")
    return {"seconds": Figure(float(line["median_s"]) for line in lines),
            "one_thread": Figure(float(line["median_s"]) for line in single),
            "wide": Figure(float(line["median_s"]) for line in wide),
            "threads": int(lines[-1]["threads"]),
            "fitted": int(lines[-1]["fitted"]), "restricted": int(lines[-1]["restricted"]),
            "ghosts": int(lines[-1]["ghosts"]), "wide_ghosts": int(wide[-1]["ghosts"])}
