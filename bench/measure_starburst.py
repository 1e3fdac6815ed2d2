"""The starburst's recompute when the f-number changes (bench_starburst): the
aperture's transform, the tone-mapped colours and the upload, in the
program's window; the median of its recomputes in each run."""

from common import Figure, fields


def measure(bench, runs):
    """Figure of milliseconds."""
    return Figure(float(fields(bench.run([bench.program("bench_starburst")]))["median_ms"])
                  for _ in bench.runs("starburst recompute", runs))
