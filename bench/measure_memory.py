"""Memory: peak resident size, and the growth of the resident size over
SWITCHES F1 switches (bench_memory: each switch destroys the window and makes
it anew as the main loop does, then draws 10 frames). Beside it the growth of
what is in use in the C heap (mallinfo2), which tells memory still held by
someone from memory the allocator merely keeps."""

from common import Figure, fields


def measure(bench, runs, switches):
    """{'peak', 'growth', 'first', 'later', 'heap_growth'}: Figures in KiB.
    'first' is the growth of the first switch, 'later' that of the others."""
    lines = [fields(bench.run([bench.program("bench_memory"), str(switches)]))
             for _ in bench.runs("memory over %d switches" % switches, runs)]
    kib = [{key: int(value) for key, value in line.items()} for line in lines]
    return {
        "peak": Figure(k["peak"] for k in kib),
        "growth": Figure(k["rss_after"] - k["rss_before"] for k in kib),
        "first": Figure(k["rss_after_first"] - k["rss_before"] for k in kib),
        "later": Figure(k["rss_after"] - k["rss_after_first"] for k in kib),
        "heap_growth": Figure(k["heap_after"] - k["heap_before"] for k in kib),
    }
