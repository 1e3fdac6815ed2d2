"""Memory over F1 switches: the resident size and what is in use in the C heap
(mallinfo2, which tells memory still held by someone from memory the
allocator merely keeps) before the first switch and after each checkpoint
(bench_memory: each switch destroys the window and makes it anew as the main
loop does, then draws 10 frames), and the peak resident size."""

from common import Figure, fields


def measure(bench, runs, checkpoints):
    """{'peak': Figure, 'rss': {n: Figure}, 'heap': {n: Figure}, 'checkpoints'},
    in KiB; n is 0 (before the first switch) and each checkpoint."""
    args = [bench.program("bench_memory")] + [str(n) for n in checkpoints]
    lines = [fields(bench.run(args))
             for _ in bench.runs("memory over %s switches" % "/".join(map(str, checkpoints)),
                                 runs)]
    kib = [{key: int(value) for key, value in line.items()} for line in lines]
    counts = [0] + list(checkpoints)
    return {
        "checkpoints": list(checkpoints),
        "peak": Figure(k["peak"] for k in kib),
        "rss": {n: Figure(k["rss_%d" % n] for k in kib) for n in counts},
        "heap": {n: Figure(k["heap_%d" % n] for k in kib) for n in counts},
        # the growth between the last two checkpoints, run by run
        "rss_tail": Figure(k["rss_%d" % counts[-1]] - k["rss_%d" % counts[-2]] for k in kib),
        "heap_tail": Figure(k["heap_%d" % counts[-1]] - k["heap_%d" % counts[-2]] for k in kib),
    }
