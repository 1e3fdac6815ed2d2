"""Frame time per scenario beside the floor, the empty frame (clear and swap)
in the same window.

Each run is one process of bench_frames: the program's window, 100 frames to
settle, FRAMES timed program frames (DrawScene and swap, the clock frozen so
that the cylinder stands still), then FRAMES timed empty frames. Runs one
after the other, never side by side, with llvmpipe's default threads."""

from common import SCENARIOS, Figure, fields


def measure(bench, runs, frames):
    """{scenario: {'flare', 'frame', 'floor', 'ratio'}}, each a Figure but 'flare'."""
    results = {}
    for scenario, _ in SCENARIOS:
        lines = [fields(bench.run([bench.program("bench_frames"), scenario, str(frames),
                                   "--floor"]))
                 for _ in bench.runs("frame time, %s" % scenario, runs)]
        frame = [float(line["frame_ms"]) for line in lines]
        floor = [float(line["floor_ms"]) for line in lines]
        results[scenario] = {
            "flare": lines[0]["flare"],
            "frame": Figure(frame),
            "floor": Figure(floor),
            "ratio": Figure(f / e for f, e in zip(frame, floor)),
        }
    return results
