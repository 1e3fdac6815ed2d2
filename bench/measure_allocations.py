"""Heap allocations per frame in the steady state: bench_allocations counts
every operator new and malloc-family call of the process during FRAMES
frames after 100 settling frames (a lens scenario a tenth of both,
scenario_frames), split by the caller's address (the
program's own code or the libraries below). The runs go side by side: the
counts do not depend on timing."""

from common import SCENARIOS, Figure, fields, scenario_frames


def measure(bench, runs, frames):
    """{scenario: {'own', 'below', 'own_sites'}}: Figures of allocations per
    frame, and the own call sites seen (offsets for addr2line)."""
    def command(scenario):
        return [bench.program("bench_allocations"), scenario,
                str(scenario_frames(scenario, frames)), str(scenario_frames(scenario, 100))]

    jobs = {scenario: [bench.start(command(scenario)) for _ in range(runs)]
            for scenario, _ in SCENARIOS}
    bench.say("allocations: %d runs side by side" % (runs * len(jobs)))
    results = {}
    for scenario, processes in jobs.items():
        lines = [bench.finish(process) for process in processes]
        bench.say("allocations, %s: %d runs done" % (scenario, runs))
        parsed = [fields(line) for line in lines]
        sites = sorted({word for line in lines for word in line.split()
                        if word.startswith("own_site=")})
        results[scenario] = {
            "own": Figure(float(p["own_per_frame"]) for p in parsed),
            "below": Figure(float(p["below_per_frame"]) for p in parsed),
            "below_kib": Figure(float(p["below_bytes_per_frame"]) / 1024 for p in parsed),
            "own_sites": sites,
        }
    return results
